// What the settings, roster and branches screens write reaches the cloud stand-in and a second till,
// through the real sync engine.
import type { Harness } from "@wendrilo/cloud-double/testing";
import { beforeEach, describe, expect, it } from "vitest";
import { readStoreSettings, writeStoreSettings } from "../receipts/store-settings";
import { replicaDoorsReady } from "../testing/replica-doors";
import { syncTillsForFile, type SyncTill } from "../testing/sync-till";
import { archiveBranch, bindDevice, saveBranch } from "./branches/branches";
import { listStaffMembers, saveStaffMember } from "./members/staff-members";
import { createRosterController } from "./roster/roster-controller";
import { ROSTER_KEY, readRoster } from "./roster/roster-document";
import { buildWeek, readNames, readOpeningHours, readShiftChanges } from "./roster/roster-setup";
import { OPEN_GUARD } from "./guard-testing";

const ready = await replicaDoorsReady();

describe.skipIf(!ready)("settings reach the cloud and the other tills", { timeout: 60_000 }, () => {
  const tills = syncTillsForFile();
  let h: Harness;
  let ids = 0;
  beforeEach(() => {
    h = tills.harness();
  });

  async function till() {
    const t = await tills.till();
    expect(await t.engine.sync("start")).toMatchObject({ ok: true });
    const scope = { db: t.db, tenantId: h.demo.tenantUid, now: () => new Date().toISOString(), newUid: () => `01J${String(++ids).padStart(23, "0")}`, guard: OPEN_GUARD };
    return { ...t, scope, token: await h.tokenFor(t.deviceUid) };
  }
  const push = async (t: SyncTill) => expect(await t.engine.sync("local")).toMatchObject({ ok: true, error: null });
  const pull = async (t: SyncTill) => expect(await t.engine.sync("realtime")).toMatchObject({ ok: true, error: null });

  it("the roster set up from three answers syncs to a second till", async () => {
    const a = await till();
    const b = await till();
    const members = await listStaffMembers(a.db, h.demo.tenantUid);
    const [first, second] = members;
    const hours = readOpeningHours("Sat–Thu 9–23")!;
    const week = buildWeek(hours, readShiftChanges("two, changing at 16", hours)!, readNames(`${first!.name}, ${second!.name}`), members);
    const roster = createRosterController({ ...a.scope, mainBranch: { uid: h.demo.tenantUid, nameAr: "", nameEn: null, code: "" }, afterWrite: () => {} });
    expect(await roster.saveWeek(h.demo.branchUid, week.entries)).toEqual({ ok: true });
    await push(a);
    await pull(b);
    const onB = readRoster((await readStoreSettings(b.db, h.demo.tenantUid)).get(ROSTER_KEY))!;
    expect(onB.branches[h.demo.branchUid]!.filter((e) => e.day === "sat")).toEqual([
      { day: "sat", staffUid: first!.uid, start: "09:00", end: "16:00" },
      { day: "sat", staffUid: second!.uid, start: "16:00", end: "23:00" },
    ]);
    expect(onB.branches[h.demo.branchUid]).toHaveLength(12);
  });

  it("two tills that first save the same settings apart end with one row of each, keeping both branches' weeks", async () => {
    const a = await till();
    const b = await till();
    const shop = h.demo.tenantUid;
    const members = await listStaffMembers(a.db, shop);
    const week = (staff: string, start: string) => [{ day: "sat" as const, staffUid: staff, start, end: "17:00" }];
    const roster = (t: typeof a) =>
      createRosterController({ ...t.scope, mainBranch: { uid: shop, nameAr: "", nameEn: null, code: "" }, afterWrite: () => {} });
    // Each manager sets their own branch's week and a shop setting, neither till having seen the other's.
    expect(await roster(a).saveWeek(shop, week(members[0]!.uid, "09:00"))).toEqual({ ok: true });
    expect(await roster(b).saveWeek(h.demo.branchUid, week(members[1]!.uid, "10:00"))).toEqual({ ok: true });
    await writeStoreSettings(a.db, [["receipt.paper", "58"]], { ...a.scope, now: a.scope.now() });
    await writeStoreSettings(b.db, [["receipt.paper", "80"]], { ...b.scope, now: b.scope.now() });
    for (let round = 0; round < 2; round++) {
      for (const t of [a, b]) await push(t);
      for (const t of [a, b]) await pull(t);
    }

    const settled = async (t: typeof a) => ({
      live: await t.db.all('SELECT "uid", "key", "value" FROM "store_settings" WHERE "deleted_at" IS NULL AND "key" IN (?, ?) ORDER BY "key"', ["receipt.paper", ROSTER_KEY]),
      retired: await t.db.all('SELECT "uid" FROM "store_settings" WHERE "deleted_at" IS NOT NULL ORDER BY "uid"'),
    });
    const onA = await settled(a);
    expect(onA.live).toHaveLength(2);
    expect(onA.retired).toHaveLength(2);
    expect(await settled(b)).toEqual(onA);
    expect(onA.live.find((r) => r.key === "receipt.paper")!.value).toBe("80");
    const kept = readRoster(onA.live.find((r) => r.key === ROSTER_KEY)!.value as string)!;
    expect(kept.branches).toEqual({ [shop]: week(members[0]!.uid, "09:00"), [h.demo.branchUid]: week(members[1]!.uid, "10:00") });

    // Once both hold the one row, edits of different branches' weeks still keep each other.
    expect(await roster(a).saveWeek(shop, week(members[0]!.uid, "08:00"))).toEqual({ ok: true });
    expect(await roster(b).saveWeek(h.demo.branchUid, week(members[1]!.uid, "11:00"))).toEqual({ ok: true });
    for (const t of [a, b]) await push(t);
    for (const t of [a, b]) await pull(t);
    for (const t of [a, b]) {
      const now = readRoster((await readStoreSettings(t.db, shop)).get(ROSTER_KEY))!;
      expect(now.branches).toEqual({ [shop]: week(members[0]!.uid, "08:00"), [h.demo.branchUid]: week(members[1]!.uid, "11:00") });
    }
  });

  it("a staff member added on the till reaches the stand-in, which signs them in once they have a PIN", async () => {
    const a = await till();
    const added = await saveStaffMember(a.scope, null, { name: "Noura", role: "cashier", active: true, branchUids: [h.demo.branchUid] });
    const uid = (added as { uid: string }).uid;
    await push(a);
    const login = () => h.call("POST", "/api/staff-auth/login", { token: a.token, body: { staffUid: uid, pin: "8642" } });
    expect((await login()).status).toBe(401);
    expect((await h.call("PUT", "/api/staff-auth/credentials", { token: a.token, body: { staffUid: uid, method: "pin", secret: "8642" } })).status).toBe(200);
    expect((await login()).body).toMatchObject({ staffUid: uid, staffName: "Noura" });
  });

  it("binding a second device to branch B, moving a staff member and archiving a branch reach the stand-in", async () => {
    const a = await till();
    const b = await till();
    const shop = h.demo.tenantUid;
    const b2 = (await saveBranch(a.scope, null, { nameAr: "فرع ب", nameEn: "Branch B", code: "BB", phone: "", address: "" })) as { uid: string };
    const c = (await saveBranch(a.scope, null, { nameAr: "فرع ج", nameEn: "Branch C", code: "CC", phone: "", address: "" })) as { uid: string };
    expect(await bindDevice({ ...a.scope, accountUid: null }, b.deviceUid, b2.uid)).toMatchObject({ ok: true });
    const mover = (await listStaffMembers(a.db, shop)).find((m) => m.role === "cashier")!;
    expect(await saveStaffMember(a.scope, mover.uid, { name: mover.name, role: "cashier", active: true, branchUids: [b2.uid] })).toMatchObject({ ok: true });
    expect(await archiveBranch(a.scope, shop)).toEqual({ ok: false, reason: "main" });
    expect(await archiveBranch(a.scope, b2.uid)).toMatchObject({ ok: false, reason: "devicesBound", names: [b.deviceUid] });
    expect(await archiveBranch(a.scope, c.uid)).toEqual({ ok: true, uid: c.uid });
    await push(a);

    const branches = (await h.call("GET", "/api/branches", { token: a.token })).body.branches;
    expect(branches.find((x: { uid: string }) => x.uid === c.uid)).toMatchObject({ status: "archived" });
    expect(branches.find((x: { uid: string }) => x.uid === b2.uid)).toMatchObject({ status: "active", code: "BB" });
    const devices = (await h.call("GET", "/api/branches/devices", { token: a.token })).body.devices;
    expect(devices.find((d: { uid: string }) => d.uid === b.deviceUid)).toMatchObject({ branchUid: b2.uid });
    const staff = (await h.call("GET", "/api/branches/staff", { token: a.token })).body.staff;
    expect(staff.find((s: { staffUid: string }) => s.staffUid === mover.uid).branchUids).toEqual([b2.uid]);
  });
});
