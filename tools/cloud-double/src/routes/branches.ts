import {
  anomalyListSchema,
  assignmentSchema,
  branchListSchema,
  branchSchema,
  branchStaffListSchema,
  deviceListSchema,
  deviceSchema,
} from "@wendrilo/web/cloud/contract/branches";
import { CLOUD_DEVICE } from "../demo-seed.js";
import type { Context } from "../http.js";
import { newUid } from "../ids.js";
import type { Tenant } from "../world.js";
import { appendCloudEvent, forShop, invalidBody, notFound, record, refusal, reply, route, rowsOf, text, type ShopCaller } from "./answer.js";

// Branches, devices and staff are the shop's synced rows: reads fold its log, writes append to it.
function branchOut(row: Record<string, unknown>) {
  return {
    uid: text(row.uid),
    nameAr: text(row.name_ar),
    nameEn: text(row.name_en),
    code: text(row.code),
    status: row.status === "archived" ? ("archived" as const) : ("active" as const),
  };
}

const findBranch = (tenant: Tenant, uid: string | undefined) => rowsOf(tenant, "branches").find((row) => row.uid === uid);

function create(ctx: Context, { tenant }: ShopCaller) {
  const body = record(ctx.body);
  const nameAr = text(body.nameAr).trim();
  const code = text(body.code).trim();
  if (!nameAr) return invalidBody("nameAr");
  if (!code) return invalidBody("code");
  if (rowsOf(tenant, "branches").some((row) => row.code === code)) {
    return refusal(409, "branch_code_taken", "Another branch has this code.", "هذا الرمز مستخدم لفرع آخر.");
  }
  const uid = newUid();
  const now = new Date().toISOString();
  const row = { uid, tenant_id: tenant.uid, name_ar: nameAr, name_en: text(body.nameEn), code, status: "active", created_at: now };
  appendCloudEvent(ctx, tenant, "branches", "insert", uid, row);
  return reply(branchSchema, branchOut(row), 201);
}

function change(ctx: Context, { tenant }: ShopCaller, patch: (body: Record<string, unknown>) => Record<string, unknown>) {
  const found = findBranch(tenant, ctx.params[0]);
  if (!found) return notFound("branch", "فرع");
  const changes = patch(record(ctx.body));
  appendCloudEvent(ctx, tenant, "branches", "update", text(found.uid), changes);
  return reply(branchSchema, branchOut({ ...found, ...changes }));
}

const update = (ctx: Context, caller: ShopCaller) =>
  change(ctx, caller, (body) => {
    const changes: Record<string, unknown> = {};
    if (typeof body.nameAr === "string" && body.nameAr.trim()) changes.name_ar = body.nameAr.trim();
    if (typeof body.nameEn === "string") changes.name_en = body.nameEn;
    return changes;
  });

const archive = (ctx: Context, caller: ShopCaller) => change(ctx, caller, () => ({ status: "archived" }));

// Every device that ever pushed, with the branch it is bound to.
function devicesOf(tenant: Tenant) {
  const bound = new Map(rowsOf(tenant, "device_branches").map((row) => [text(row.bound_device_uid), text(row.branch_uid)]));
  const seen = new Set(tenant.log.map((entry) => entry.deviceUid).filter((uid) => uid !== CLOUD_DEVICE));
  for (const uid of bound.keys()) seen.add(uid);
  return [...seen].sort().map((uid) => ({ uid, name: uid.slice(-6), branchUid: bound.get(uid) ?? null, revoked: tenant.revokedDevices.includes(uid) }));
}

function bindDevice(ctx: Context, { tenant }: ShopCaller) {
  const body = record(ctx.body);
  const deviceUid = text(body.deviceUid);
  if (!deviceUid) return invalidBody("deviceUid");
  if (!findBranch(tenant, text(body.branchUid))) return notFound("branch", "فرع");
  const existing = rowsOf(tenant, "device_branches").find((row) => row.bound_device_uid === deviceUid);
  const uid = existing ? text(existing.uid) : newUid();
  const row = { uid, tenant_id: tenant.uid, bound_device_uid: deviceUid, branch_uid: text(body.branchUid), created_at: new Date().toISOString() };
  appendCloudEvent(ctx, tenant, "device_branches", existing ? "update" : "insert", uid, row);
  return reply(deviceSchema, devicesOf(tenant).find((device) => device.uid === deviceUid)!);
}

function staffOf(tenant: Tenant) {
  const links = rowsOf(tenant, "staff_branches");
  return rowsOf(tenant, "staff_users").map((row) => ({
    staffUid: text(row.uid),
    name: text(row.name),
    role: text(row.role),
    branchUids: links.filter((link) => link.staff_uid === row.uid).map((link) => text(link.branch_uid)),
  }));
}

function assignment(ctx: Context, { tenant }: ShopCaller) {
  const [branchUid = "", staffUid = ""] = ctx.params;
  if (!findBranch(tenant, branchUid)) return notFound("branch", "فرع");
  if (!rowsOf(tenant, "staff_users").some((row) => row.uid === staffUid)) return notFound("staff member", "موظف");
  const link = rowsOf(tenant, "staff_branches").find((row) => row.staff_uid === staffUid && row.branch_uid === branchUid);
  const assign = ctx.method === "POST";
  if (assign && !link) {
    const uid = newUid();
    appendCloudEvent(ctx, tenant, "staff_branches", "insert", uid, { uid, tenant_id: tenant.uid, staff_uid: staffUid, branch_uid: branchUid, created_at: new Date().toISOString() });
  }
  if (!assign && link) appendCloudEvent(ctx, tenant, "staff_branches", "delete", text(link.uid), {});
  return reply(assignmentSchema, { branchUid, staffUid, assigned: assign });
}

// Things an owner should look at: devices bound to archived branches, active staff with no branch.
function anomalies(_ctx: Context, { tenant }: ShopCaller) {
  const archived = new Set(rowsOf(tenant, "branches").filter((row) => row.status === "archived").map((row) => text(row.uid)));
  const found = [
    ...devicesOf(tenant)
      .filter((device) => device.branchUid !== null && archived.has(device.branchUid))
      .map((device) => ({ kind: "device_on_archived_branch", branchUid: device.branchUid, detail: device.uid })),
    ...staffOf(tenant)
      .filter((staff) => staff.branchUids.length === 0)
      .map((staff) => ({ kind: "staff_without_branch", branchUid: null, detail: staff.staffUid })),
  ];
  return reply(anomalyListSchema, { anomalies: found });
}

export const branchRoutes = [
  route("GET", "/api/branches", forShop((_ctx, { tenant }) => reply(branchListSchema, { branches: rowsOf(tenant, "branches").map(branchOut) }))),
  route("POST", "/api/branches", forShop(create)),
  route("GET", "/api/branches/devices", forShop((_ctx, { tenant }) => reply(deviceListSchema, { devices: devicesOf(tenant) }))),
  route("POST", "/api/branches/devices", forShop(bindDevice)),
  route("GET", "/api/branches/staff", forShop((_ctx, { tenant }) => reply(branchStaffListSchema, { staff: staffOf(tenant) }))),
  route("GET", "/api/branches/anomalies", forShop(anomalies)),
  route("PATCH", "/api/branches/{x}", forShop(update)),
  route("POST", "/api/branches/{x}/archive", forShop(archive)),
  route("POST", "/api/branches/{x}/staff/{x}", forShop(assignment)),
  route("DELETE", "/api/branches/{x}/staff/{x}", forShop(assignment)),
];
