import { describe, expect, it } from "vitest";
import { replicaDoorsReady } from "../../testing/replica-doors";
import { CASHIER, lockOnClock, OWNER, replicaDoorsForFile, SHOP, shopWithStaff } from "../offline/testing";
import { formOfSettings, invalidFields, pinRefusal } from "./sign-in-settings";
import { createStaffAuthController, type StaffAuthPorts } from "./staff-auth-controller";

const ready = await replicaDoorsReady();

describe("the sign-in settings form", () => {
  it("reads each field with its default when missing, out of range or of another kind", () => {
    expect(formOfSettings({ pinLength: 4, offlineGraceHours: 5000, maxFailedAttempts: "3", requireSecondStep: true, sessionIdleMinutes: 2.5 })).toEqual({
      pinLength: 4, requireStrongPin: false, sessionIdleMinutes: 0, allowFastUserSwitch: true, requireSecondStep: true,
      offlineUnlockEnabled: true, offlineGraceHours: 72, maxFailedAttempts: 5, lockoutMinutes: 5,
    });
    expect(invalidFields({ ...formOfSettings({}), pinLength: 3, offlineGraceHours: Number.NaN, lockoutMinutes: 1441 })).toEqual(["pinLength", "offlineGraceHours", "lockoutMinutes"]);
  });

  it.each([
    ["1234", "1234", 4, null],
    ["123", "123", 4, "short"],
    ["12a4", "12a4", 4, "digits"],
    ["1".repeat(13), "1".repeat(13), 4, "digits"],
    ["123456", "123457", 6, "mismatch"],
  ])("the PIN %j repeated as %j with length %d: %s", (pin, repeated, length, refusal) => {
    expect(pinRefusal(pin, repeated, length)).toBe(refusal);
  });
});

describe.runIf(ready)("the staff sign-in section's controller", () => {
  const replicas = replicaDoorsForFile();

  it("saves valid settings only, caches them as the device policy, and drops verifiers of staff the server no longer lists", async () => {
    const db = await shopWithStaff(replicas());
    const { lock } = lockOnClock();
    for (const staffUid of [CASHIER, OWNER]) await lock.enrol({ replica: db, tenantUid: SHOP, method: "pin", staffUid, secret: "2468" });
    let server: Record<string, unknown> = { pinLength: 4, offlineGraceHours: 72 };
    const sent: unknown[] = [];
    const ports: StaffAuthPorts = {
      settings: async () => server,
      saveSettings: async (body) => {
        sent.push(body);
        server = { ...server, ...body };
        return server;
      },
      setPin: async (staffUid, pin) => void sent.push({ staffUid, pin }),
    };
    const controller = createStaffAuthController({ ports, lock, replica: db, tenantUid: SHOP, activeStaffUids: async () => [OWNER] });
    const form = await controller.load();
    expect(form.pinLength).toBe(4);
    expect((await lock.vault(db, SHOP)!.describeDevice()).knownStaffUids).toEqual([OWNER]);

    expect(await controller.save({ ...form, offlineGraceHours: 0 })).toEqual({ ok: false, invalid: ["offlineGraceHours"] });
    expect(sent).toEqual([]);
    expect(await controller.save({ ...form, offlineUnlockEnabled: false })).toMatchObject({ ok: true, form: { offlineUnlockEnabled: false } });
    expect((await lock.vault(db, SHOP)!.describeDevice()).policy.enabled).toBe(false);

    expect(await controller.setPin(CASHIER, "12", "12", 4)).toEqual({ ok: false, reason: "short" });
    expect(await controller.setPin(CASHIER, "9753", "9753", 4)).toEqual({ ok: true });
    expect(sent.at(-1)).toEqual({ staffUid: CASHIER, pin: "9753" });
  });

  it("a staff list that cannot be fetched only renews the server contact", async () => {
    const db = await shopWithStaff(replicas());
    const { lock } = lockOnClock();
    await lock.enrol({ replica: db, tenantUid: SHOP, method: "pin", staffUid: CASHIER, secret: "2468" });
    const ports: StaffAuthPorts = { settings: async () => ({}), saveSettings: async () => ({}), setPin: async () => undefined };
    const controller = createStaffAuthController({ ports, lock, replica: db, tenantUid: SHOP, activeStaffUids: () => Promise.reject(new Error("offline")) });
    await controller.load();
    expect((await lock.vault(db, SHOP)!.describeDevice()).knownStaffUids).toEqual([CASHIER]);
  });
});
