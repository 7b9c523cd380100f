import { IDBFactory } from "fake-indexeddb";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ApiHttpError, ApiNetworkError } from "../../cloud/errors";
import type { StaffSignIn } from "../../cloud/schemas";
import type { StatementDriver } from "../../local-db/statement-driver";
import { insertRows } from "../../local-db/testing/shop-fixture";
import { replicaDoorsReady } from "../../testing/replica-doors";
import { CHECK_DEADLINE_MS } from "./check-deadline";
import type { DeviceKeys } from "./device-keys";
import { createStaffSessionEndRecorder } from "./session-end";
import { signInStaff, type SignInStaffDeps } from "./sign-in-staff";
import { CASHIER, lockOnClock, OWNER, replicaDoorsForFile, SHOP, shopWithStaff, T0 } from "./testing";
import { createWebDeviceKeys } from "./web-device-keys";

const DEVICE = "DEVICE-1";
const PIN = "739146";

const answer = (staffUid: string, extra: Partial<StaffSignIn> = {}): StaffSignIn => ({
  staffUid, staffName: "كاشير", role: "cashier", method: "pin", session: { uid: "ONLINE-SESSION" }, sessionIdleMinutes: 0,
  offlinePolicy: { enabled: true, graceHours: 72, maxFailedAttempts: 5, lockoutMinutes: 5 }, pinBelowMinimum: false, attestation: null, ...extra,
});
const offline = () => Promise.reject(new ApiNetworkError(new TypeError("fetch failed")));

const ready = await replicaDoorsReady();

describe.runIf(ready)("staff sign-in", () => {
  const replicas = replicaDoorsForFile();
  afterEach(() => vi.restoreAllMocks());

  async function till(options: { replica?: StatementDriver | null; indexedDB?: IDBFactory; keys?: () => Promise<DeviceKeys> } = {}) {
    const db = await shopWithStaff(replicas());
    const { clock, lock } = lockOnClock(options);
    const deps: SignInStaffDeps = { lock, replica: options.replica === null ? null : db, tenantUid: SHOP, deviceUid: DEVICE, now: () => clock.now };
    const signIn = (secret: string, ask: () => Promise<StaffSignIn> = offline, staffUid = CASHIER, over: Partial<SignInStaffDeps> = {}) =>
      signInStaff({ ...deps, ...over }, { method: "pin", staffUid, subject: staffUid, secret, ask });
    const enrolOnline = async (staffUid = CASHIER, extra: Partial<StaffSignIn> = {}) => {
      const result = await signIn(PIN, async () => answer(staffUid, extra), staffUid);
      if (result.kind !== "online") throw new Error(`expected an online sign-in, got ${result.kind}`);
      await result.remembered;
    };
    return { db, lock, clock, deps, signIn, enrolOnline };
  }

  it("opens the till offline after one online sign-in, journalling the attempt and the session with their events", async () => {
    const t = await till();
    await t.enrolOnline();
    const result = await t.signIn(PIN);
    expect(result).toMatchObject({ kind: "offline", staff: { uid: CASHIER, name: "كاشير", role: "cashier", sessionIdleMinutes: 0 } });
    const sessionUid = result.kind === "offline" ? result.staff.sessionUid : "";
    expect(await t.db.all(`SELECT "staff_uid", "method", "identifier", "device_uid", "success", "ip", "offline" FROM "staff_login_attempts"`)).toEqual([
      { staff_uid: CASHIER, method: "pin", identifier: CASHIER, device_uid: DEVICE, success: 1, ip: null, offline: 1 },
    ]);
    expect(await t.db.all(`SELECT "uid", "staff_uid", "device_uid", "ended_at", "opened_offline" FROM "staff_sessions"`)).toEqual([
      { uid: sessionUid, staff_uid: CASHIER, device_uid: DEVICE, ended_at: null, opened_offline: 1 },
    ]);
    expect(await t.db.all(`SELECT "table_name", "action", "seq" FROM "outbox" ORDER BY "seq"`)).toEqual([
      { table_name: "staff_login_attempts", action: "insert", seq: 1 },
      { table_name: "staff_sessions", action: "insert", seq: 2 },
    ]);

    t.clock.now += 60_000;
    await createStaffSessionEndRecorder({ lock: t.lock, replica: () => t.db, deviceUid: () => DEVICE })({
      sessionUid, tenantUid: SHOP, reason: "logout", endedAt: t.clock.now,
    });
    const ended = new Date(t.clock.now).toISOString();
    expect(await t.db.get(`SELECT "ended_at", "ended_reason", "updated_at" FROM "staff_sessions"`)).toEqual({
      ended_at: ended, ended_reason: "logout", updated_at: ended,
    });
    const event = await t.db.get<{ action: string; payload: string }>(`SELECT "action", "payload" FROM "outbox" WHERE "seq" = 3`);
    expect(event?.action).toBe("update");
    expect(JSON.parse(event!.payload)).toMatchObject({ uid: sessionUid, ended_at: ended, ended_reason: "logout", opened_offline: 1, staff_uid: CASHIER });
  });

  it.each([
    ["a network failure", "notice", () => new ApiNetworkError(new TypeError("down"))],
    ["a 502", "notice", () => new ApiHttpError(502, "bad gateway")],
    ["a 504", "notice", () => new ApiHttpError(504, {})],
    ["a refusal of the PIN", "refused", () => new ApiHttpError(401, { message: "invalid_pin" })],
    ["a 500", "refused", () => new ApiHttpError(500, {})],
    ["a second step", "second_step", () => new ApiHttpError(401, { message: "second_step_required" })],
  ])("after %s answers %s", async (_name, kind, failure) => {
    const t = await till();
    const result = await t.signIn(PIN, () => Promise.reject(failure()));
    expect(result.kind).toBe(kind);
    if (kind === "notice") expect(result).toMatchObject({ notice: { key: "offlineLock:notEnrolled" } });
  });

  it("shows the attempts left for a wrong PIN, journals it as failed, and the notice for a PIN below the minimum", async () => {
    const t = await till();
    await t.enrolOnline();
    expect(await t.signIn("000000")).toMatchObject({ kind: "notice", notice: { key: "auth:errors.staff_invalid_credentials", values: { attemptsRemaining: 4 } } });
    expect(await t.db.all(`SELECT "success", "offline" FROM "staff_login_attempts"`)).toEqual([{ success: 0, offline: 1 }]);
    await t.enrolOnline(CASHIER, { pinBelowMinimum: true });
    expect(await t.signIn(PIN)).toMatchObject({ kind: "notice", notice: { key: "offlineLock:secretBelowFloor", values: { digits: 6 } } });
  });

  it("ends a check whose pepper never answers at its deadline, counting no attempt, and lets the next PIN through", async () => {
    const indexedDB = new IDBFactory();
    const web = await createWebDeviceKeys({ indexedDB });
    let hangs = false;
    const keys: DeviceKeys = { ...web, pepper: (digest) => (hangs ? new Promise<Uint8Array>(() => {}) : web.pepper(digest)) };
    const t = await till({ indexedDB, keys: async () => keys });
    await t.enrolOnline();
    hangs = true;
    const stuck = t.signIn(PIN);
    await vi.waitFor(() => expect(t.clock.pending()).toBe(1));
    hangs = false;
    const next = t.signIn("000000");
    t.clock.advance(CHECK_DEADLINE_MS);
    expect(await stuck).toMatchObject({ kind: "notice", notice: { key: "offlineLock:timedOut" } });
    expect(await next).toMatchObject({ kind: "notice", notice: { key: "auth:errors.staff_invalid_credentials", values: { attemptsRemaining: 4 } } });
    expect(await t.db.all(`SELECT "success" FROM "staff_login_attempts"`)).toEqual([{ success: 0 }]);
  });

  it("keeps a cashier off a branch they are not assigned to, but never an owner", async () => {
    const t = await till();
    await insertRows(t.db, SHOP, "branches", [{ uid: "B1", status: "active" }, { uid: "B2", status: "active" }]);
    await insertRows(t.db, SHOP, "device_branches", [{ uid: "DB1", bound_device_uid: DEVICE, branch_uid: "B1" }]);
    await insertRows(t.db, SHOP, "staff_branches", [{ uid: "SB1", staff_uid: CASHIER, branch_uid: "B2" }]);
    await t.enrolOnline(CASHIER);
    await t.enrolOnline(OWNER);
    expect(await t.signIn(PIN)).toMatchObject({ kind: "notice", notice: { key: "offlineLock:notInBranch" } });
    expect(await t.signIn(PIN, offline, OWNER)).toMatchObject({ kind: "offline" });
    await insertRows(t.db, SHOP, "staff_branches", [{ uid: "SB2", staff_uid: CASHIER, branch_uid: "B1" }]);
    expect(await t.signIn(PIN)).toMatchObject({ kind: "offline" });
  });

  it("queues a session whose row cannot be written, keeps its end, and writes the queue oldest first later", async () => {
    const warnings = vi.spyOn(console, "warn").mockImplementation(() => {});
    const t = await till();
    await t.enrolOnline();
    replicas().intercept = (call) =>
      call.command === "wendrilo_db_run" && String(call.args?.sql).startsWith(`INSERT INTO "staff_sessions"`) ? new Error("disk full") : undefined;
    const first = await t.signIn(PIN);
    t.clock.now += 1000;
    const second = await t.signIn(PIN);
    replicas().intercept = undefined;
    const uids = [first, second].map((r) => (r.kind === "offline" ? r.staff.sessionUid : ""));
    expect((await t.lock.pendingOfflineSessions(SHOP)).map((s) => s.uid)).toEqual(uids);
    expect(await t.db.all(`SELECT "uid" FROM "staff_sessions"`)).toEqual([]);

    const record = (replica: StatementDriver | null) => createStaffSessionEndRecorder({ lock: t.lock, replica: () => replica, deviceUid: () => DEVICE });
    await record(null)({ sessionUid: uids[0]!, tenantUid: SHOP, reason: "logout", endedAt: T0 + 500 });
    expect(await t.db.all(`SELECT "uid" FROM "staff_sessions"`)).toEqual([]);
    t.clock.now += 1000;
    const third = await t.signIn(PIN);
    const rows = await t.db.all(`SELECT "uid", "ended_at", "ended_reason" FROM "staff_sessions" ORDER BY "uid"`);
    expect(rows).toEqual([
      { uid: uids[0], ended_at: new Date(T0 + 500).toISOString(), ended_reason: "logout" },
      { uid: uids[1], ended_at: null, ended_reason: null },
      { uid: third.kind === "offline" ? third.staff.sessionUid : "", ended_at: null, ended_reason: null },
    ]);
    expect(await t.lock.pendingOfflineSessions(SHOP)).toEqual([]);
    const events = await t.db.all<{ row_uid: string }>(`SELECT "row_uid" FROM "outbox" WHERE "table_name" = 'staff_sessions' ORDER BY "seq"`);
    expect(events.map((e) => e.row_uid)).toEqual(rows.map((r) => r.uid));
    expect(warnings.mock.calls.map(([line]) => line)).toContain(
      "[wendrilo] an offline staff session could not be written to the shop database; it is kept until it can be",
    );
  });

  it("never writes or logs the secret", async () => {
    const lines: string[] = [];
    for (const level of ["log", "warn", "error", "info"] as const) {
      vi.spyOn(console, level).mockImplementation((...args: unknown[]) => void lines.push(args.map((a) => (a instanceof Error ? `${a.message} ${a.stack}` : JSON.stringify(a))).join(" ")));
    }
    const t = await till();
    await t.enrolOnline();
    for (const secret of ["000000", PIN, "111111", PIN]) await t.signIn(secret);
    await t.signIn(PIN, () => Promise.reject(new ApiHttpError(401, { message: "invalid_pin" })));
    const tables = ["staff_login_attempts", "staff_sessions", "outbox", "meta"];
    const dump = JSON.stringify(await Promise.all(tables.map((table) => t.db.all(`SELECT * FROM "${table}"`))));
    expect(dump).toContain(CASHIER);
    expect(dump).not.toContain(PIN);
    expect(lines.join("\n")).not.toContain(PIN);
  });
});
