import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startHarness, type Harness } from "./test-client.js";

const TILL = "01J00000000000000000000SSA";

describe("a shop that asks for a second sign-in step", { timeout: 20_000 }, () => {
  let h: Harness;
  beforeAll(async () => {
    h = await startHarness();
  });
  afterAll(() => h.cloud.close());

  it("answers the right PIN with second_step_required, and the sent code signs in", async () => {
    const token = await h.tokenFor(TILL);
    const cashier = h.demo.staff.find((s) => s.role === "cashier")!;
    await h.call("PUT", "/api/staff-auth/settings", { token, body: { requireSecondStep: true } });
    expect(await h.call("POST", "/api/staff-auth/login", { token, body: { staffUid: cashier.uid, pin: cashier.pin } })).toMatchObject({ status: 403, body: { message: "second_step_required" } });
    // A wrong PIN is still just wrong.
    expect((await h.call("POST", "/api/staff-auth/login", { token, body: { staffUid: cashier.uid, pin: "0000" } })).body.message).not.toBe("second_step_required");
    await h.call("POST", "/api/staff-auth/otp/request", { token, body: { staffUid: cashier.uid } });
    const codes = (await h.call("GET", `/__double/staff-codes?tenantUid=${h.demo.tenantUid}`)).body;
    const answer = await h.call("POST", "/api/staff-auth/login/second-step", { token, body: { staffUid: cashier.uid, code: codes[`otp:${cashier.uid}`].code } });
    expect(answer).toMatchObject({ status: 200, body: { staffUid: cashier.uid } });
    await h.call("PUT", "/api/staff-auth/settings", { token, body: { requireSecondStep: false } });
  });
});
