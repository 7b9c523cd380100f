import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startHarness, type Harness } from "./test-client.js";

// Every refusal a till can meet carries a sentence in each language beside its code, so the till
// shows a person words, not a code.
describe("the stand-in's refusals", () => {
  let h: Harness;
  let token: string;
  const REVOKED = "00000000000000000000REVKED";
  beforeAll(async () => {
    h = await startHarness();
    token = await h.tokenFor("TILL");
    await h.call("POST", "/__double/orders", {
      body: { tenantUid: h.demo.tenantUid, orders: [{ uid: "o-gone", status: "cancelled" }, { uid: "o-linked" }] },
    });
    await h.call("POST", "/api/orders/o-linked/sold", { token, body: { invoiceUid: "inv-1" } });
    await h.call("POST", "/__double/devices/revoke", { body: { tenantUid: h.demo.tenantUid, deviceUid: REVOKED } });
  });
  afterAll(() => h.cloud.close());

  const refreshOf = async (claims: Record<string, unknown>) =>
    (await h.call("POST", "/__double/tokens", { body: { sub: h.demo.owner.uid, ten: h.demo.tenantUid, ...claims } })).body
      .refreshToken as string;

  it.each([
    { code: "invalid_body", status: 400, ask: () => h.call("POST", "/api/orders/o-linked/sold", { token, body: {} }) },
    { code: "order_not_found", status: 404, ask: () => h.call("POST", "/api/orders/o-9/sold", { token, body: { invoiceUid: "i" } }) },
    { code: "invoice_already_linked", status: 409, ask: () => h.call("POST", "/api/orders/o-linked/sold", { token, body: { invoiceUid: "inv-2" } }) },
    { code: "transition_not_allowed", status: 409, ask: () => h.call("POST", "/api/orders/o-gone/sold", { token, body: { invoiceUid: "i" } }) },
    { code: "invalid_refresh_token", status: 401, ask: () => h.call("POST", "/api/auth/refresh", { body: { refreshToken: "not-one" } }) },
    {
      code: "refresh_expired",
      status: 401,
      ask: async () => h.call("POST", "/api/auth/refresh", { body: { refreshToken: await refreshOf({ refreshExpiresIn: -1 }) } }),
    },
    {
      code: "device_revoked",
      status: 401,
      ask: async () => h.call("POST", "/api/auth/refresh", { body: { refreshToken: await refreshOf({ dev: REVOKED }) } }),
    },
    { code: "invalid_tenant", status: 400, ask: () => h.call("POST", "/api/tenants", { token, body: { name: "x", country: "FR" } }) },
    { code: "not_a_member", status: 403, ask: () => h.call("POST", "/api/tenants/select", { token, body: { tenantUid: "someone-else" } }) },
    {
      code: "device_revoked",
      status: 401,
      ask: () =>
        h.call("POST", "/api/tenants/select", { token, body: { tenantUid: h.demo.tenantUid }, headers: { "x-installation-id": REVOKED } }),
    },
    { code: "staff_not_found", status: 404, ask: () => h.call("PUT", "/api/staff-auth/credentials", { token, body: { staffUid: "nobody" } }) },
    {
      code: "method_not_supported",
      status: 400,
      ask: () => h.call("PUT", "/api/staff-auth/credentials", { token, body: { staffUid: h.demo.staff[0]!.uid, method: "card" } }),
    },
    {
      code: "invalid_pin_format",
      status: 400,
      ask: () =>
        h.call("PUT", "/api/staff-auth/credentials", { token, body: { staffUid: h.demo.staff[0]!.uid, method: "pin", secret: "12ab56" } }),
    },
    {
      code: "pin_too_short",
      status: 400,
      ask: () => h.call("PUT", "/api/staff-auth/credentials", { token, body: { staffUid: h.demo.staff[0]!.uid, method: "pin", secret: "12" } }),
    },
  ])("$code ($status) carries its texts", async ({ code, status, ask }) => {
    const answer = await ask();
    expect(answer).toMatchObject({ status, body: { message: code } });
    expect(answer.body.messageEn).toMatch(/^[A-Z].*\.$/);
    expect(answer.body.messageAr).toMatch(/^[\u0600-\u06ff].*\.$/);
  });
});
