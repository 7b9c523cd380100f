// What the settings, roster and branches screens write reaches the cloud stand-in and a second till.
import { startHarness, type Harness } from "@wendrilo/cloud-double/testing";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { OutboxRow } from "../local-db/repository/rows";
import { replicaStatements } from "../local-db/schema/statements";
import { readStoreSettings } from "../receipts/store-settings";
import { createEventApplier } from "../sync/applier";
import { readCursor, writeCursor } from "../sync/cursor";
import { pushEventFromOutboxRow } from "../sync/outbox-events";
import { createSyncTransport } from "../sync/transport";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { archiveBranch, bindDevice, saveBranch } from "./branches/branches";
import { listStaffMembers, saveStaffMember } from "./members/staff-members";
import { createRosterController } from "./roster/roster-controller";
import { ROSTER_KEY, readRoster } from "./roster/roster-document";
import { buildWeek, readNames, readOpeningHours, readShiftChanges } from "./roster/roster-setup";

const TILL_A = "01J00000000000000000000SAA";
const TILL_B = "01J00000000000000000000SBB";
const ready = await replicaDoorsReady();

describe.skipIf(!ready)("settings reach the cloud and the other tills", { timeout: 30_000 }, () => {
  let h: Harness;
  const opened: ReplicaDoors[] = [];
  let ids = 0;
  beforeAll(async () => {
    h = await startHarness();
  });
  afterAll(async () => {
    await h.cloud.close();
    for (const replicas of opened) await replicas.close();
  });

  async function till(deviceUid: string) {
    const replicas = new ReplicaDoors();
    opened.push(replicas);
    const db = await replicas.open("shop.sqlite3");
    for (const statement of replicaStatements()) await db.exec(statement);
    const token = await h.tokenFor(deviceUid);
    const transport = createSyncTransport({
      baseUrl: h.cloud.origin, deviceUid, getAccessToken: () => token,
      refresh: () => Promise.reject(new Error("unexpected refresh")), fetch: (input, init) => fetch(input, init),
    });
    const t = { db, transport, token, scope: { db, tenantId: h.demo.tenantUid, now: () => new Date().toISOString(), newUid: () => `01J${String(++ids).padStart(23, "0")}` } };
    await db.transaction((tx) => writeCursor(tx, 0));
    await pull(t);
    return t;
  }
  type Till = Awaited<ReturnType<typeof till>>;

  async function push(t: Till) {
    const outbox = await t.db.all<OutboxRow>('SELECT * FROM "outbox" ORDER BY "seq", "uid"');
    const answer = await t.transport.push({ events: outbox.map(pushEventFromOutboxRow).filter((e) => e !== null) });
    expect(answer.rejected).toEqual([]);
    await t.db.run('DELETE FROM "outbox"');
  }
  async function pull(t: Till) {
    for (;;) {
      const page = await t.transport.pull((await readCursor(t.db))!, 500);
      await t.db.transaction(async (tx) => {
        await createEventApplier({ tenantId: h.demo.tenantUid }).apply(tx, page.events);
        await writeCursor(tx, page.latestVersion);
      });
      if (!page.hasMore) return;
    }
  }

  it("the roster set up from three answers syncs to a second till", async () => {
    const a = await till(TILL_A);
    const b = await till(TILL_B);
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

  it("a staff member added on the till reaches the stand-in, which signs them in once they have a PIN", async () => {
    const a = await till(TILL_A);
    const added = await saveStaffMember(a.scope, null, { name: "Noura", role: "cashier", active: true, branchUids: [h.demo.branchUid] });
    const uid = (added as { uid: string }).uid;
    await push(a);
    const login = () => h.call("POST", "/api/staff-auth/login", { token: a.token, body: { staffUid: uid, pin: "8642" } });
    expect((await login()).status).toBe(401);
    expect((await h.call("PUT", "/api/staff-auth/credentials", { token: a.token, body: { staffUid: uid, method: "pin", secret: "8642" } })).status).toBe(200);
    expect((await login()).body).toMatchObject({ staffUid: uid, staffName: "Noura" });
  });

  it("binding a second device to branch B, moving a staff member and archiving a branch reach the stand-in", async () => {
    const a = await till(TILL_A);
    const shop = h.demo.tenantUid;
    const b2 = (await saveBranch(a.scope, null, { nameAr: "فرع ب", nameEn: "Branch B", code: "BB", phone: "", address: "" })) as { uid: string };
    const c = (await saveBranch(a.scope, null, { nameAr: "فرع ج", nameEn: "Branch C", code: "CC", phone: "", address: "" })) as { uid: string };
    expect(await bindDevice({ ...a.scope, accountUid: null }, TILL_B, b2.uid)).toMatchObject({ ok: true });
    const mover = (await listStaffMembers(a.db, shop)).find((m) => m.role === "cashier")!;
    expect(await saveStaffMember(a.scope, mover.uid, { name: mover.name, role: "cashier", active: true, branchUids: [b2.uid] })).toMatchObject({ ok: true });
    expect(await archiveBranch(a.scope, shop)).toEqual({ ok: false, reason: "main" });
    expect(await archiveBranch(a.scope, b2.uid)).toMatchObject({ ok: false, reason: "devicesBound", names: [TILL_B] });
    expect(await archiveBranch(a.scope, c.uid)).toEqual({ ok: true, uid: c.uid });
    await push(a);

    const branches = (await h.call("GET", "/api/branches", { token: a.token })).body.branches;
    expect(branches.find((x: { uid: string }) => x.uid === c.uid)).toMatchObject({ status: "archived" });
    expect(branches.find((x: { uid: string }) => x.uid === b2.uid)).toMatchObject({ status: "active", code: "BB" });
    const devices = (await h.call("GET", "/api/branches/devices", { token: a.token })).body.devices;
    expect(devices.find((d: { uid: string }) => d.uid === TILL_B)).toMatchObject({ branchUid: b2.uid });
    const staff = (await h.call("GET", "/api/branches/staff", { token: a.token })).body.staff;
    expect(staff.find((s: { staffUid: string }) => s.staffUid === mover.uid).branchUids).toEqual([b2.uid]);
  });
});
