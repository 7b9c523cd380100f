import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { startHarness, type Harness } from "./test-client.js";

const TILL = "01J00000000000000000000AAA";

describe("registration, codes and second factors", () => {
  let h: Harness;
  beforeAll(async () => {
    h = await startHarness();
  });
  beforeEach(() => h.reset());
  afterAll(() => h.cloud.close());

  const codeFor = async (to: string) => (await h.call("GET", `/__double/codes?to=${encodeURIComponent(to)}`)).body.code as string;
  const claims = (token: string) => JSON.parse(Buffer.from(token.split(".")[1]!, "base64url").toString());

  it("registers, refuses sign-in until the e-mail is confirmed, then signs in", async () => {
    const body = { name: "سارة", email: "Sara@Shop.test", password: "long-enough" };
    expect(await h.call("POST", "/api/auth/register", { body })).toEqual({ status: 200, body: { status: "email_verification_sent", email: "sara@shop.test" } });
    expect((await h.call("POST", "/api/auth/register", { body })).body.message).toBe("email_taken");
    expect((await h.call("POST", "/api/auth/login", { body: { identifier: "sara@shop.test", password: "long-enough" } })).body.message).toBe("email_not_verified");
    const code = await codeFor("sara@shop.test");
    const wrong = code === "000000" ? "111111" : "000000";
    expect((await h.call("POST", "/api/auth/email/verify", { body: { email: "sara@shop.test", code: wrong } })).body.message).toBe("invalid_code");
    const verified = await h.call("POST", "/api/auth/email/verify", { body: { email: "sara@shop.test", code }, headers: { "x-installation-id": TILL } });
    expect(verified.status).toBe(200);
    expect(claims(verified.body.accessToken)).toMatchObject({ rol: "account", dev: TILL });
    // A code is spent once used.
    expect((await h.call("POST", "/api/auth/email/verify", { body: { email: "sara@shop.test", code } })).body.message).toBe("invalid_code");
    expect((await h.call("POST", "/api/auth/login", { body: { identifier: "sara@shop.test", password: "long-enough" } })).status).toBe(200);
  });

  it.each([
    [{ name: "", email: "a@b.test", password: "long-enough" }, "invalid_registration"],
    [{ name: "x", email: "not-an-address", password: "long-enough" }, "invalid_registration"],
    [{ name: "x", email: "a@b.test", password: "short" }, "weak_password"],
    ["a string body", "invalid_registration"],
  ])("refuses the registration %j", async (body, message) => {
    expect((await h.call("POST", "/api/auth/register", { body })).body.message).toBe(message);
  });

  it("asks an account with a second factor for its code and answers tokens for it", async () => {
    const { email, password } = h.demo.owner;
    await h.call("POST", "/__double/accounts/flags", { body: { email, secondFactor: true } });
    const first = await h.call("POST", "/api/auth/login", { body: { identifier: email, password } });
    expect(first.body).toMatchObject({ message: "second_factor_required", methods: ["otp_cross_channel"], sentTo: { channel: "email", masked: "ow***@demo.wendrilo.test" } });
    const code = await codeFor(email);
    expect((await h.call("POST", "/api/auth/second-factor", { body: { challenge: "forged", code } })).body.message).toBe("invalid_code");
    const passed = await h.call("POST", "/api/auth/second-factor", { body: { challenge: first.body.challenge, code } });
    expect(claims(passed.body.accessToken).sub).toBe(h.demo.owner.uid);
  });

  it("signs in by a one-time code and tells nobody whether an address is known", async () => {
    const { email } = h.demo.owner;
    expect(await h.call("POST", "/api/auth/otp/request", { body: { identifier: "nobody@x.test" } })).toEqual({ status: 200, body: { ok: true } });
    await h.call("POST", "/api/auth/otp/request", { body: { identifier: email } });
    const answer = await h.call("POST", "/api/auth/otp/verify", { body: { identifier: email, code: await codeFor(email) } });
    expect(claims(answer.body.accessToken).sub).toBe(h.demo.owner.uid);
  });

  it("holds an account at phone verification until its phone is confirmed", async () => {
    const { email, password } = h.demo.owner;
    await h.call("POST", "/__double/accounts/flags", { body: { email, phoneVerificationRequired: true } });
    const token = (await h.call("POST", "/api/auth/login", { body: { identifier: email, password } })).body.accessToken;
    expect((await h.call("GET", "/api/auth/me", { token })).body.account.phoneVerificationRequired).toBe(true);
    expect((await h.call("POST", "/api/auth/phone/change/request", { token, body: { phone: "12;DROP" } })).body.message).toBe("invalid_phone");
    await h.call("POST", "/api/auth/phone/change/request", { token, body: { phone: "+966500000099" } });
    const code = await codeFor("+966500000099");
    expect((await h.call("POST", "/api/auth/phone/change/confirm", { token, body: { phone: "+966500000099", code } })).status).toBe(200);
    expect((await h.call("GET", "/api/auth/me", { token })).body.account).toMatchObject({ phone: "+966500000099", phoneVerificationRequired: false });
  });

  it("resolves a page address to its shop and nothing else", async () => {
    await h.call("POST", "/__double/tenants/addresses", { body: { tenantUid: h.demo.tenantUid, origin: "https://till.nakheel.test" } });
    const known = await h.call("GET", "/api/tenant/resolve", { headers: { origin: "https://till.nakheel.test" } });
    expect(known.body.tenant).toMatchObject({ uid: h.demo.tenantUid, country: "SA" });
    expect((await h.call("GET", "/api/tenant/resolve", { headers: { origin: "https://other.test" } })).body).toEqual({ tenant: null });
  });

  it("seeds the demo shop's branch as its main branch", () => {
    expect(h.demo.branchUid).toBe(h.demo.tenantUid);
  });
});
