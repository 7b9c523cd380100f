import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { IDBFactory } from "fake-indexeddb";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { readMeta, writeMeta } from "../../local-db/meta";
import type { StatementDriver } from "../../local-db/statement-driver";
import { insertRows } from "../../local-db/testing/shop-fixture";
import { createDesktopCommands } from "../../platform/desktop/commands";
import { createInvokeCommand } from "../../platform/desktop/invoke-command";
import { Doors } from "../../testing/doors";
import { replicaDoorsReady } from "../../testing/replica-doors";
import { createDesktopDeviceKeys } from "./desktop-device-keys";
import type { DeviceKeys } from "./device-keys";
import { CASHIER, HOUR, lockOnClock, replicaDoorsForFile, SHOP, shopWithStaff, T0 } from "./testing";
import { createWebDeviceKeys } from "./web-device-keys";

const PIN = "2468";

const ready = await replicaDoorsReady();

describe.runIf(ready)("offline lock", () => {
  const replicas = replicaDoorsForFile();

  async function till(options: { keys?: () => Promise<DeviceKeys>; indexedDB?: IDBFactory; db?: StatementDriver } = {}) {
    const db = options.db ?? (await shopWithStaff(replicas()));
    const { clock, lock, indexedDB } = lockOnClock(options);
    const verify = (secret: string, staffUid = CASHIER) =>
      lock.verify({ replica: db, tenantUid: SHOP, method: "pin", staffUid, subject: staffUid, secret });
    const enrol = () => lock.enrol({ replica: db, tenantUid: SHOP, method: "pin", staffUid: CASHIER, secret: PIN });
    return { clock, db, lock, indexedDB, verify, enrol, vault: lock.vault(db, SHOP)! };
  }

  it("locks after the fifth wrong PIN until five minutes after the first of them", async () => {
    const t = await till();
    await t.enrol();
    const answers = [];
    for (let i = 0; i < 5; i++) {
      t.clock.now = T0 + i * 10_000;
      answers.push(await t.vault.attempt({ staffUid: CASHIER, method: "pin", identifier: CASHIER, secret: "0000" }));
    }
    expect(answers.map((a) => (a.kind === "wrong_secret" ? a.attemptsRemaining : a.kind))).toEqual([4, 3, 2, 1, 0]);
    t.clock.now = T0 + 60_000;
    expect(await t.vault.attempt({ staffUid: CASHIER, method: "pin", identifier: CASHIER, secret: PIN })).toEqual({
      kind: "locked_out",
      retryAtMs: T0 + 5 * 60_000,
    });
    expect(await t.verify(PIN)).toEqual({ kind: "locked_out", retryAfterMinutes: 4 });
    t.clock.now = T0 + 5 * 60_000 + 1;
    expect(await t.verify(PIN)).toMatchObject({ kind: "ok", staffUid: CASHIER, name: "كاشير", role: "cashier", sessionIdleMinutes: 0 });
  });

  it("counts an attempt whose derivation never finished", async () => {
    const indexedDB = new IDBFactory();
    const web = await createWebDeviceKeys({ indexedDB });
    const first = await till({ indexedDB, keys: async () => web });
    await first.enrol();
    const hanging: DeviceKeys = { ...web, pepper: () => new Promise<Uint8Array>(() => {}) };
    const cut = await till({ indexedDB, db: first.db, keys: async () => hanging });
    void cut.verify("0000");
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const reloaded = await till({ indexedDB, db: first.db, keys: async () => web });
    expect(await reloaded.verify("1111")).toEqual({ kind: "invalid", attemptsRemaining: 3 });
  });

  it("gives no extra grace when the clock is set back, and names the grace hours once it has passed", async () => {
    const t = await till();
    await t.enrol();
    t.clock.now = T0 + 71 * HOUR;
    expect(await t.verify(PIN)).toMatchObject({ kind: "ok" });
    t.clock.now = T0 + 73 * HOUR;
    expect(await t.verify(PIN)).toEqual({ kind: "expired", lastContactAt: T0, graceHours: 72 });
    t.clock.now = T0 + 49 * HOUR;
    expect(await t.verify(PIN)).toEqual({ kind: "expired", lastContactAt: T0, graceHours: 72 });
  });

  it("locks on failed online attempts synced into the shop database, and only on those of this PIN", async () => {
    const t = await till();
    await t.enrol();
    const at = (ms: number) => new Date(T0 - ms).toISOString();
    await insertRows(t.db, SHOP, "staff_login_attempts", [
      ...[1, 2, 3, 4, 5].map((i) => ({ uid: `online-${i}`, method: "pin", identifier: CASHIER, success: 0, offline: 0, created_at: at(i * 1000) })),
      { uid: "other", method: "pin", identifier: "STAFF-OTHER", success: 0, offline: 0, created_at: at(500) },
    ]);
    expect(await t.verify(PIN)).toEqual({ kind: "locked_out", retryAfterMinutes: 5 });
    t.clock.now = T0 + 5 * 60_000 - 1000 + 1;
    expect(await t.verify(PIN)).toMatchObject({ kind: "ok" });
  });

  it("answers not enrolled for a record copied from another shop, and deletes it", async () => {
    const indexedDB = new IDBFactory();
    const keys = createWebDeviceKeys({ indexedDB });
    const a = await till({ indexedDB, keys: () => keys });
    await a.enrol();
    const sealed = await readMeta(a.db, `offline_credential.staff.${CASHIER}`);
    const b = await till({ indexedDB, keys: () => keys });
    await writeMeta(b.db, `offline_credential.staff.${CASHIER}`, sealed!);
    const otherShop = b.lock.verify({ replica: b.db, tenantUid: "SHOP-B", method: "pin", staffUid: CASHIER, subject: CASHIER, secret: PIN });
    expect(await otherShop).toEqual({ kind: "not_enrolled" });
    expect(await readMeta(b.db, `offline_credential.staff.${CASHIER}`)).toBeNull();
  });

  it.each([
    ["not base64", "%%%"],
    ["a sealed form cut short", "AQIDBAUGBwgJCgsMDQ=="],
    ["empty", ""],
  ])("treats a stored record that is %s as not enrolled and deletes it", async (_name, value) => {
    const t = await till();
    await t.enrol();
    await writeMeta(t.db, `offline_credential.staff.${CASHIER}`, value);
    expect(await t.verify(PIN)).toEqual({ kind: "not_enrolled" });
    expect(await readMeta(t.db, `offline_credential.staff.${CASHIER}`)).toBeNull();
  });

  it("ends locked after ten wrong attempts at once", async () => {
    const t = await till();
    await t.enrol();
    const answers = await Promise.all(Array.from({ length: 10 }, () => t.verify("9999")));
    expect(answers.map((a) => (a.kind === "invalid" ? a.attemptsRemaining : a.kind))).toEqual([
      4, 3, 2, 1, 0, "locked_out", "locked_out", "locked_out", "locked_out", "locked_out",
    ]);
  });

  it("withdraws a verifier the shop database has revoked, and names a declined enrolment", async () => {
    const t = await till();
    await t.enrol();
    const facts = { staffActive: true, credentialActive: true, credentialUpdatedAtMs: T0 + 1000 };
    const ask = () => t.lock.verify({ replica: t.db, tenantUid: SHOP, method: "pin", staffUid: CASHIER, subject: CASHIER, secret: PIN, revocation: facts });
    t.clock.now = T0 + 2000;
    expect(await ask()).toEqual({ kind: "revoked", reason: "credential_reissued" });
    expect(await ask()).toEqual({ kind: "not_enrolled" });
    await t.lock.declineEnrolment({ replica: t.db, tenantUid: SHOP, staffUid: CASHIER });
    expect(await ask()).toEqual({ kind: "secret_below_floor" });
    expect(await t.lock.verify({ replica: t.db, tenantUid: SHOP, method: "pin", staffUid: null, subject: "", secret: PIN })).toEqual({ kind: "not_enrolled" });
  });

  it("follows the cached settings: disabled, shorter grace, idle minutes; and forgets staff the server no longer lists", async () => {
    const t = await till();
    await t.enrol();
    await t.lock.rememberPolicy(SHOP, SHOP, { offlineUnlockEnabled: true, offlineGraceHours: 2, sessionIdleMinutes: 15 });
    t.clock.now = T0 + HOUR;
    expect(await t.verify(PIN)).toMatchObject({ kind: "ok", sessionIdleMinutes: 15 });
    t.clock.now = T0 + 3 * HOUR;
    expect(await t.verify(PIN)).toEqual({ kind: "expired", lastContactAt: T0, graceHours: 2 });
    await t.lock.noteServerContact(t.db, SHOP);
    expect(await t.verify(PIN)).toMatchObject({ kind: "ok" });
    await t.lock.rememberPolicy(SHOP, SHOP, { offlineUnlockEnabled: false });
    expect(await t.verify(PIN)).toEqual({ kind: "disabled" });
    await t.lock.noteServerContact(t.db, SHOP, ["STAFF-OWNER"]);
    expect((await t.vault.describeDevice()).knownStaffUids).toEqual([]);
  });

  it("keeps queued offline sessions per shop, oldest first", async () => {
    const t = await till();
    const session = (uid: string, tenantUid: string, openedAt: string) => ({ uid, tenantUid, staffUid: CASHIER, method: "pin", openedAt, attempts: 1 });
    await t.lock.recordOfflineSession(session("S2", SHOP, "2026-03-01T09:00:00.000Z"));
    await t.lock.recordOfflineSession(session("S1", SHOP, "2026-03-01T08:00:00.000Z"));
    await t.lock.recordOfflineSession(session("S3", "SHOP-B", "2026-03-01T07:00:00.000Z"));
    expect((await t.lock.pendingOfflineSessions(SHOP)).map((s) => s.uid)).toEqual(["S1", "S2"]);
    await t.lock.clearOfflineSession("S1");
    expect((await t.lock.pendingOfflineSessions(SHOP)).map((s) => s.uid)).toEqual(["S2"]);
  });

  describe("on the desktop", () => {
    const home = mkdtempSync(join(tmpdir(), "wendrilo-pepper-"));
    const env = (state: string) => ({ ...process.env, HOME: home, XDG_DATA_HOME: join(home, "data"), XDG_STATE_HOME: join(home, state) });
    const pepperDoors: Doors[] = [];
    beforeAll(() => {
      pepperDoors.push(new Doors(env("state")), new Doors(env("another-user-state")));
    });
    afterAll(async () => {
      for (const doors of pepperDoors) await doors.close();
      rmSync(home, { recursive: true, force: true });
    });
    const pepperOf = (doors: Doors) =>
      createDesktopCommands(createInvokeCommand((command, args) => doors.invoke(command, args as Record<string, unknown>))).devicePepperMac;

    it("answers unavailable without using up an attempt when the pepper cannot be opened any more", async () => {
      const indexedDB = new IDBFactory();
      const web = createWebDeviceKeys({ indexedDB });
      const before = await till({ indexedDB, keys: async () => createDesktopDeviceKeys(await web, pepperOf(pepperDoors[0]!)) });
      await before.enrol();
      expect(await before.verify(PIN)).toMatchObject({ kind: "ok" });
      const after = await till({ indexedDB, db: before.db, keys: async () => createDesktopDeviceKeys(await web, pepperOf(pepperDoors[1]!)) });
      expect(await after.verify(PIN)).toMatchObject({ kind: "unavailable", error: expect.stringMatching(/\S/) });
      expect(await after.vault.status(CASHIER)).toMatchObject({ known: true, attemptsRemaining: 5 });
      expect(await before.verify(PIN)).toMatchObject({ kind: "ok" });
    });
  });
});
