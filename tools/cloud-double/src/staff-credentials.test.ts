import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startHarness, type Harness } from "./test-client.js";

const TILL = "01J00000000000000000000AAA";

describe("staff PINs and the offline policy", () => {
  let h: Harness;
  beforeAll(async () => {
    h = await startHarness();
  });
  afterAll(() => h.cloud.close());

  const cashier = () => h.demo.staff.find((s) => s.role === "cashier")!;
  const tenant = () => h.cloud.double.world.tenants.find((t) => t.uid === h.demo.tenantUid)!;

  it("answers the offline policy in the sign-in settings' terms, with the PIN judged against the shop's length", async () => {
    const token = await h.tokenFor(TILL);
    const settings = await h.call("GET", "/api/staff-auth/settings", { token });
    expect(settings.body).toMatchObject({ pinLength: 4, offlineUnlockEnabled: true, offlineGraceHours: 72, maxFailedAttempts: 5, lockoutMinutes: 5 });
    const signedIn = await h.call("POST", "/api/staff-auth/login", { token, body: { staffUid: cashier().uid, pin: cashier().pin } });
    expect(signedIn.body).toMatchObject({
      offlinePolicy: { enabled: true, graceHours: 72, maxFailedAttempts: 5, lockoutMinutes: 5 },
      pinBelowMinimum: false,
    });
    await h.call("PUT", "/api/staff-auth/settings", { token, body: { pinLength: 6, offlineGraceHours: 24 } });
    const again = await h.call("POST", "/api/staff-auth/login", { token, body: { staffUid: cashier().uid, pin: cashier().pin } });
    expect(again.body).toMatchObject({ pinBelowMinimum: true, offlinePolicy: { graceHours: 24 } });
    await h.call("PUT", "/api/staff-auth/settings", { token, body: { pinLength: 4, offlineGraceHours: 72 } });
  });

  it.each([
    ["too short", { method: "pin", secret: "12" }, 400, "pin_too_short"],
    ["not digits", { method: "pin", secret: "12a4" }, 400, "invalid_pin_format"],
    ["another method", { method: "password", secret: "secret-words" }, 400, "method_not_supported"],
    ["huge", { method: "pin", secret: "1".repeat(10_000) }, 400, "invalid_pin_format"],
  ])("refuses a PIN that is %s", async (_name, body, status, code) => {
    const token = await h.tokenFor(TILL);
    const answer = await h.call("PUT", "/api/staff-auth/credentials", { token, body: { staffUid: cashier().uid, ...body } });
    expect(answer).toMatchObject({ status, body: { message: code } });
  });

  it("sets a PIN that the next sign-in takes, and logs failed sign-ins without the PIN", async () => {
    const token = await h.tokenFor(TILL);
    expect((await h.call("PUT", "/api/staff-auth/credentials", { token, body: { staffUid: cashier().uid, method: "pin", secret: "97531" } })).status).toBe(200);
    expect((await h.call("POST", "/api/staff-auth/login", { token, body: { staffUid: cashier().uid, pin: cashier().pin } })).status).toBe(401);
    const failure = tenant().log.at(-1)!;
    expect(failure).toMatchObject({
      tableName: "staff_login_attempts",
      action: "insert",
      payload: { staff_uid: cashier().uid, method: "pin", identifier: cashier().uid, success: 0, offline: 0, device_uid: TILL },
    });
    expect(JSON.stringify(failure)).not.toContain(cashier().pin);
    expect((await h.call("POST", "/api/staff-auth/login", { token, body: { staffUid: cashier().uid, pin: "97531" } })).status).toBe(200);
    await h.call("PUT", "/api/staff-auth/credentials", { token, body: { staffUid: cashier().uid, method: "pin", secret: cashier().pin } });
  });
});
