// The shop's branches: adding, editing, archiving and restoring them, and which devices are bound to each.
// Every write goes through the repository with its outbox event, so it holds offline and syncs.
import { OUTBOX_INSERT_SQL } from "../../local-db/replica-ddl.generated";
import { selectColumns } from "../../local-db/repository/sql";
import { WriteList } from "../../local-db/repository/write-list";
import type { Row, StatementDriver } from "../../local-db/statement-driver";
import { readStoreSettings } from "../../receipts/store-settings";
import { listStaffMembers, type WriteScope } from "../members/staff-members";
import { changeRow } from "../row-change";

export interface BranchRow {
  readonly uid: string;
  readonly nameAr: string;
  readonly nameEn: string;
  readonly code: string;
  readonly phone: string;
  readonly address: string;
  readonly archived: boolean;
  /** The main branch: its uid is the shop id, and it is never archived. */
  readonly main: boolean;
  readonly deviceUids: readonly string[];
}

export interface BranchForm {
  readonly nameAr: string;
  readonly nameEn: string;
  readonly code: string;
  readonly phone: string;
  readonly address: string;
}

export type BranchRefusal =
  | { readonly reason: "name" | "code" | "notFound" | "main" }
  | { readonly reason: "codeTaken"; readonly holder: string }
  | { readonly reason: "devicesBound" | "onlyBranch"; readonly names: readonly string[] };

export type BranchResult = { readonly ok: true; readonly uid: string } | ({ readonly ok: false } & BranchRefusal);

const MAX_TEXT = 120;
const CODE = /^[A-Za-z0-9_-]{1,20}$/;
const text = (value: unknown): string => (typeof value === "string" ? value : "");

/** Every branch that is not deleted, the main one first, then by creation; with the devices bound to it. */
export async function listBranches(db: StatementDriver, tenantId: string): Promise<BranchRow[]> {
  const rows = await db.all(
    `SELECT "uid", "name_ar", "name_en", "code", "phone", "address", "status" FROM "branches" ` +
      `WHERE "tenant_id" = ? AND "deleted_at" IS NULL ORDER BY ("uid" = ?) DESC, "created_at", "uid"`,
    [tenantId, tenantId],
  );
  const bindings = await db.all(`SELECT "bound_device_uid", "branch_uid" FROM "device_branches" WHERE "tenant_id" = ? ORDER BY "bound_device_uid"`, [tenantId]);
  return rows.flatMap((row) => {
    if (typeof row.uid !== "string" || typeof row.name_ar !== "string") return [];
    const uid = row.uid;
    return [
      {
        uid,
        nameAr: row.name_ar,
        nameEn: text(row.name_en),
        code: text(row.code),
        phone: text(row.phone),
        address: text(row.address),
        archived: row.status === "archived",
        main: uid === tenantId,
        deviceUids: bindings.flatMap((b) => (b.branch_uid === uid && typeof b.bound_device_uid === "string" ? [b.bound_device_uid] : [])),
      },
    ];
  });
}

function formRefusal(form: BranchForm): BranchRefusal | null {
  const nameAr = form.nameAr.trim();
  if (nameAr === "" || nameAr.length > MAX_TEXT || form.nameEn.trim().length > MAX_TEXT) return { reason: "name" };
  if (!CODE.test(form.code.trim())) return { reason: "code" };
  return form.phone.trim().length > MAX_TEXT || form.address.trim().length > MAX_TEXT ? { reason: "name" } : null;
}

const blankToNull = (value: string): string | null => (value.trim() === "" ? null : value.trim());

const MAIN_CODE = "MAIN";

type BranchFields = { name_ar: string; name_en: string | null; code: string; phone: string | null; address: string | null };

const newBranchRow = (tenantId: string, uid: string, fields: BranchFields, at: string) => ({
  uid,
  tenant_id: tenantId,
  ...fields,
  eta_branch_code: null,
  receipt_footer: null,
  status: "active",
  created_at: at,
  updated_at: at,
  deleted_at: null,
});

/**
 * The row a shop's main branch gets when a first branch is added beside it. Until then the main branch is
 * only the shop id; without its own row the new branch would be the shop's one live branch, and every
 * unbound till and the main branch's staff would move to it.
 */
async function mainBranchRow(db: StatementDriver, tenantId: string, at: string): Promise<ReturnType<typeof newBranchRow> | null> {
  const rows = await db.all(
    `SELECT "uid" FROM "branches" WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND ("uid" = ? OR "status" IS NOT 'archived') LIMIT 1`,
    [tenantId, tenantId],
  );
  if (rows.length > 0) return null;
  const shopName = ((await readStoreSettings(db, tenantId)).get("store.name") ?? "").trim().slice(0, MAX_TEXT);
  return newBranchRow(tenantId, tenantId, { name_ar: shopName || "الفرع الرئيسي", name_en: "Main branch", code: MAIN_CODE, phone: null, address: null }, at);
}

/** Adds a branch (uid null) or edits one; codes are unique among the shop's branches, in any letter case. */
export async function saveBranch(scope: WriteScope, uid: string | null, form: BranchForm): Promise<BranchResult> {
  scope.guard.require("editBranches");
  const refusal = formRefusal(form);
  if (refusal) return { ok: false, ...refusal };
  const { db, tenantId } = scope;
  const code = form.code.trim();
  const holder = await db.get(
    `SELECT "name_ar" FROM "branches" WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND lower("code") = lower(?) AND "uid" IS NOT ?`,
    [tenantId, code, uid],
  );
  if (holder) return { ok: false, reason: "codeTaken", holder: text(holder.name_ar) };
  const at = scope.now();
  const main = uid === null ? await mainBranchRow(db, tenantId, at) : null;
  if (main && code.toLowerCase() === MAIN_CODE.toLowerCase()) return { ok: false, reason: "codeTaken", holder: text(main.name_ar) };
  const writes = new WriteList(scope.newUid, at);
  if (main) writes.insert("branches", main);
  const fields: BranchFields = { name_ar: form.nameAr.trim(), name_en: blankToNull(form.nameEn), code, phone: blankToNull(form.phone), address: blankToNull(form.address) };
  let branchUid = uid;
  if (branchUid === null) {
    branchUid = scope.newUid();
    writes.insert("branches", newBranchRow(tenantId, branchUid, fields, at));
  } else {
    const row = await readBranch(db, tenantId, branchUid);
    if (!row) return { ok: false, reason: "notFound" };
    changeRow(writes, "branches", tenantId, row, { ...fields, updated_at: at });
  }
  await db.transaction((tx) => writes.send(tx));
  return { ok: true, uid: branchUid };
}

const readBranch = (db: StatementDriver, tenantId: string, uid: string): Promise<Row | undefined> =>
  db.get(`SELECT ${selectColumns("branches")} FROM "branches" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`, [tenantId, uid]);

/**
 * Archives a branch. Never the main branch; a branch that devices are bound to, or that is the only
 * branch of a staff member, is refused naming them until they are moved, and nothing is written.
 */
export async function archiveBranch(scope: WriteScope, uid: string): Promise<BranchResult> {
  scope.guard.require("editBranches");
  const { db, tenantId } = scope;
  if (uid === tenantId) return { ok: false, reason: "main" };
  const row = await readBranch(db, tenantId, uid);
  if (!row) return { ok: false, reason: "notFound" };
  const bound = await db.all(`SELECT "bound_device_uid" FROM "device_branches" WHERE "tenant_id" = ? AND "branch_uid" = ? ORDER BY "bound_device_uid"`, [tenantId, uid]);
  if (bound.length > 0) return { ok: false, reason: "devicesBound", names: bound.map((b) => text(b.bound_device_uid)) };
  const stranded = (await listStaffMembers(db, tenantId)).filter((m) => m.branchUids.length === 1 && m.branchUids[0] === uid);
  if (stranded.length > 0) return { ok: false, reason: "onlyBranch", names: stranded.map((m) => m.name) };
  const at = scope.now();
  const writes = new WriteList(scope.newUid, at);
  changeRow(writes, "branches", tenantId, row, { status: "archived", updated_at: at });
  await db.transaction((tx) => writes.send(tx));
  return { ok: true, uid };
}

/** Brings an archived branch back, so devices can be bound to it and staff work there again. */
export async function restoreBranch(scope: WriteScope, uid: string): Promise<BranchResult> {
  scope.guard.require("editBranches");
  const { db, tenantId } = scope;
  const row = await readBranch(db, tenantId, uid);
  if (!row || row.status !== "archived") return { ok: false, reason: "notFound" };
  const at = scope.now();
  const writes = new WriteList(scope.newUid, at);
  changeRow(writes, "branches", tenantId, row, { status: "active", updated_at: at });
  await db.transaction((tx) => writes.send(tx));
  return { ok: true, uid };
}

/**
 * Binds a device to a live branch. The table holds one row per device and has no updated_at, so a
 * rebinding deletes the old row and inserts the new one, both with their events, in one transaction.
 */
export async function bindDevice(scope: WriteScope & { accountUid: string | null }, deviceUid: string, branchUid: string): Promise<BranchResult> {
  scope.guard.require("editBranches");
  const { db, tenantId } = scope;
  const branch = await readBranch(db, tenantId, branchUid);
  if (deviceUid.trim() === "" || (!branch && branchUid !== tenantId) || branch?.status === "archived") return { ok: false, reason: "notFound" };
  const at = scope.now();
  const writes = new WriteList(scope.newUid, at);
  const old = await db.all(`SELECT "uid" FROM "device_branches" WHERE "tenant_id" = ? AND "bound_device_uid" = ?`, [tenantId, deviceUid]);
  for (const { uid } of old) {
    if (typeof uid !== "string") continue;
    writes.raw({ sql: `DELETE FROM "device_branches" WHERE "tenant_id" = ? AND "uid" = ?`, params: [tenantId, uid] });
    writes.raw({ sql: OUTBOX_INSERT_SQL, params: [scope.newUid(), "device_branches", "delete", uid, JSON.stringify({ uid, tenant_id: tenantId }), at] });
  }
  writes.insert("device_branches", {
    uid: scope.newUid(),
    tenant_id: tenantId,
    bound_device_uid: deviceUid,
    branch_uid: branchUid,
    bound_by_account_uid: scope.accountUid,
    created_at: at,
  });
  await db.transaction((tx) => writes.send(tx));
  return { ok: true, uid: branchUid };
}
