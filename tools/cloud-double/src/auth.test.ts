import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startHarness, type Harness } from "./test-client.js";

const TILL = "01J00000000000000000000AAA";

describe("tokens and sign-in", () => {
  let h: Harness;
  beforeAll(async () => {
    h = await startHarness();
  });
  afterAll(() => h.cloud.close());

  async function login() {
    const answer = await h.call("POST", "/api/auth/login", {
      body: { email: h.demo.owner.email, password: h.demo.owner.password },
      headers: { "x-installation-id": TILL },
    });
    expect(answer.status).toBe(200);
    return answer.body as { accessToken: string; refreshToken: string };
  }

  function claims(token: string) {
    return JSON.parse(Buffer.from(token.split(".")[1]!, "base64url").toString());
  }

  it("signs in, selects the shop and carries the device in the token", async () => {
    const tokens = await login();
    expect(claims(tokens.accessToken)).toMatchObject({ sub: h.demo.owner.uid, dev: TILL, rol: "account" });
    const selected = await h.call("POST", "/api/tenants/select", { token: tokens.accessToken, body: { tenantUid: h.demo.tenantUid } });
    expect(selected.body.tenant).toMatchObject({ uid: h.demo.tenantUid, country: "SA" });
    expect(claims(selected.body.tokens.accessToken)).toMatchObject({ ten: h.demo.tenantUid, dev: TILL, rol: "owner" });
  });

  it("refuses a wrong password with the server's own words", async () => {
    const answer = await h.call("POST", "/api/auth/login", { body: { email: h.demo.owner.email, password: "nope" } });
    expect(answer).toMatchObject({ status: 401, body: { message: "invalid_credentials", messageEn: expect.any(String), messageAr: expect.any(String) } });
  });

  it("refuses forged and expired access tokens as invalid_token", async () => {
    const good = await h.tokenFor(TILL);
    const [head, , sig] = good.split(".");
    const forgedBody = Buffer.from(JSON.stringify({ ...claims(good), rol: "owner", sub: "someone-else" })).toString("base64url");
    const expired = await h.tokenFor(TILL, { expiresIn: -5 });
    for (const token of [`${head}.${forgedBody}.${sig}`, expired, "not-a-token"]) {
      expect(await h.call("GET", "/api/auth/me", { token })).toEqual({ status: 401, body: { message: "invalid_token" } });
    }
  });

  it("rotates a refresh token: the new one works, the old one is spent", async () => {
    const tokens = await login();
    const renewed = await h.call("POST", "/api/auth/refresh", { body: { refreshToken: tokens.refreshToken } });
    expect(renewed.status).toBe(200);
    expect((await h.call("GET", "/api/auth/me", { token: renewed.body.accessToken })).status).toBe(200);
    expect((await h.call("POST", "/api/auth/refresh", { body: { refreshToken: tokens.refreshToken } })).body.message).toBe("invalid_refresh_token");
  });

  it("answers a stale refresh token with refresh_expired", async () => {
    const minted = await h.call("POST", "/__double/tokens", { body: { sub: h.demo.owner.uid, refreshExpiresIn: -1 } });
    const answer = await h.call("POST", "/api/auth/refresh", { body: { refreshToken: minted.body.refreshToken } });
    expect(answer).toMatchObject({ status: 401, body: { message: "refresh_expired" } });
  });

  it("refuses a revoked device everywhere with device_revoked", async () => {
    const device = "01J00000000000000000000REV";
    const token = await h.tokenFor(device);
    await h.call("POST", "/__double/devices/revoke", { body: { tenantUid: h.demo.tenantUid, deviceUid: device } });
    expect((await h.call("GET", "/api/auth/me", { token })).body).toEqual({ message: "device_revoked" });
    expect((await h.call("GET", "/api/sync/pull?since=0", { token })).status).toBe(401);
  });

  it("signs staff in with a PIN and refuses their attestation once the session ended", async () => {
    const token = await h.tokenFor(TILL);
    const cashier = h.demo.staff.find((s) => s.role === "cashier")!;
    expect((await h.call("POST", "/api/staff-auth/login", { token, body: { staffUid: cashier.uid, pin: "0000" } })).status).toBe(401);
    const signedIn = await h.call("POST", "/api/staff-auth/login", { token, body: { staffUid: cashier.uid, pin: cashier.pin } });
    expect(signedIn.body).toMatchObject({ staffUid: cashier.uid, role: "cashier", method: "pin" });
    const attestation = signedIn.body.attestation as string;
    expect(claims(attestation)).toMatchObject({ typ: "staff_attestation", ten: h.demo.tenantUid, dev: TILL, stf: cashier.uid, ses: signedIn.body.session.uid });

    const withStaff = { token, headers: { "x-wendrilo-staff-session": attestation } };
    expect((await h.call("GET", "/api/staff-auth/settings", withStaff)).status).toBe(200);
    const otherTill = await h.tokenFor("01J00000000000000000000CCC");
    expect((await h.call("GET", "/api/staff-auth/settings", { ...withStaff, token: otherTill })).body).toEqual({ message: "staff_session_invalid", reason: "wrong_device" });
    await h.call("POST", "/api/staff-auth/logout", { token, body: { sessionUid: signedIn.body.session.uid, reason: "logout" } });
    expect(await h.call("GET", "/api/staff-auth/settings", withStaff)).toEqual({ status: 403, body: { message: "staff_session_invalid", reason: "session_ended" } });
  });

  it("accepts the attestation of a till whose token names no device", async () => {
    const minted = await h.call("POST", "/__double/tokens", { body: { sub: h.demo.owner.uid, ten: h.demo.tenantUid } });
    const token = minted.body.accessToken as string;
    const cashier = h.demo.staff.find((s) => s.role === "cashier")!;
    const signedIn = await h.call("POST", "/api/staff-auth/login", { token, body: { staffUid: cashier.uid, pin: cashier.pin } });
    const headers = { "x-wendrilo-staff-session": signedIn.body.attestation as string };
    expect((await h.call("GET", "/api/staff-auth/settings", { token, headers })).status).toBe(200);
    const onTill = await h.tokenFor(TILL);
    expect((await h.call("GET", "/api/staff-auth/settings", { token: onTill, headers })).body).toEqual({ message: "staff_session_invalid", reason: "wrong_device" });
  });
});
