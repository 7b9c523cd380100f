import { startHarness, type Harness } from "@wendrilo/cloud-double/testing";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { z } from "zod";
import { createApiClient } from "./client";
import { ApiContractError, ApiHttpError, ApiNetworkError, errorCode, type ApiError } from "./errors";
import type { CloudTokens } from "./schemas";

const TILL = "01J00000000000000000000AAA";

describe("the request core against the cloud stand-in", () => {
  let h: Harness;
  let tokens: CloudTokens | null;
  let unauthorized: ApiError[];
  let forbidden: string[];
  beforeAll(async () => {
    h = await startHarness();
  });
  afterAll(() => h.cloud.close());
  beforeEach(async () => {
    await h.call("DELETE", "/__double/requests");
    unauthorized = [];
    forbidden = [];
  });

  async function mint(claims: Record<string, unknown> = {}): Promise<CloudTokens> {
    const minted = await h.call("POST", "/__double/tokens", { body: { sub: h.demo.owner.uid, ten: h.demo.tenantUid, dev: TILL, ...claims } });
    return minted.body as CloudTokens;
  }

  function client() {
    return createApiClient({
      baseUrl: h.cloud.origin,
      getTokens: () => tokens,
      onTokensRefreshed: (fresh) => {
        tokens = fresh;
      },
      onUnauthorized: (error) => {
        unauthorized.push(error);
      },
      onForbidden: (code) => forbidden.push(code),
    });
  }

  async function requests(path: string) {
    const { body } = await h.call("GET", "/__double/requests");
    return (body.requests as { path: string; headers: Record<string, string> }[]).filter((r) => r.path === path);
  }

  it("shares one refresh between two calls that find the token stale, and retries both with the new token", async () => {
    tokens = await mint({ expiresIn: -5 });
    const stale = tokens.accessToken;
    const api = client();
    const [a, b] = await Promise.all([api.auth.me(), api.auth.me()]);
    expect(a.account.uid).toBe(h.demo.owner.uid);
    expect(b.account.uid).toBe(h.demo.owner.uid);
    expect(await requests("/api/auth/refresh")).toHaveLength(1);
    const sent = (await requests("/api/auth/me")).map((r) => r.headers.authorization);
    expect(sent).toEqual([`Bearer ${stale}`, `Bearer ${stale}`, `Bearer ${tokens!.accessToken}`, `Bearer ${tokens!.accessToken}`]);
    expect(tokens!.accessToken).not.toBe(stale);
  });

  it("raises a 401 of any other code at once, without a refresh", async () => {
    tokens = await mint();
    await h.call("POST", "/__double/faults", { body: { path: "/api/auth/me", status: 401, body: { message: "refresh_expired" } } });
    const error = await client().auth.me().catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiHttpError);
    expect(error).toMatchObject({ status: 401, code: "refresh_expired", message: "API 401: refresh_expired" });
    expect(await requests("/api/auth/refresh")).toHaveLength(0);
    expect(unauthorized).toEqual([]);
  });

  it("reports a refresh the cloud refuses, and does not retry the call", async () => {
    tokens = await mint({ expiresIn: -5, refreshExpiresIn: -1 });
    const error = await client().auth.me().catch((e: unknown) => e);
    expect(error).toMatchObject({ name: "ApiHttpError", status: 401, code: "refresh_expired" });
    expect(unauthorized.map((e) => e.code)).toEqual(["refresh_expired"]);
    expect(await requests("/api/auth/me")).toHaveLength(1);
  });

  it.each([
    ["the network", { drop: true }, "ApiNetworkError", false],
    ["a 503 of an outage", { status: 503, body: { message: "unavailable" } }, "ApiHttpError", false],
    ["a 502 without a body", { status: 502 }, "ApiHttpError", false],
    ["a rate limit", { status: 429 }, "ApiHttpError", false],
    ["a timeout", { status: 408 }, "ApiHttpError", false],
    ["a 400 refusal", { status: 400, body: { message: "bad_refresh" } }, "ApiHttpError", true],
    ["a malformed answer", { status: 200, body: { accessToken: "" } }, "ApiContractError", true],
  ])("keeps the session when a refresh is lost to %s, unless it is a refusal", async (_, fault, name, ends) => {
    tokens = await mint({ expiresIn: -5 });
    await h.call("POST", "/__double/faults", { body: { path: "/api/auth/refresh", ...fault } });
    const error = await client().auth.me().catch((e: unknown) => e);
    expect(error).toMatchObject({ name });
    expect(unauthorized.length > 0).toBe(ends);
  });

  it("refuses a refresh without a refresh token as no_refresh_token", async () => {
    tokens = null;
    const error = await client().refreshSession().catch((e: unknown) => e);
    expect(error).toMatchObject({ status: 401, code: "no_refresh_token" });
    expect(unauthorized).toHaveLength(1);
  });

  it("calls onForbidden with the code of a 403", async () => {
    tokens = await mint();
    await h.call("POST", "/__double/faults", { body: { path: "/api/auth/me", status: 403, body: { message: "phone_verification_required" } } });
    await expect(client().auth.me()).rejects.toThrow("API 403: phone_verification_required");
    expect(forbidden).toEqual(["phone_verification_required"]);
  });

  it("names every failing field of an answer that breaks its schema", async () => {
    tokens = await mint();
    await h.call("POST", "/__double/faults", { body: { path: "/api/auth/me", status: 200, body: { account: { uid: 7 }, memberships: "none" } } });
    const error = await client().auth.me().catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiContractError);
    const lines = (error as ApiContractError).message.split("\n");
    expect(lines[0]).toBe("response from /api/auth/me does not match its schema:");
    expect(lines).toEqual(expect.arrayContaining([expect.stringMatching(/^account\.uid: /), expect.stringMatching(/^memberships: /)]));
    expect((error as ApiContractError).code).toBe("contract_mismatch");
  });

  it("names the root when the whole answer is of the wrong kind", async () => {
    await h.call("POST", "/__double/faults", { body: { path: "/api/auth/methods", status: 200, text: "<html>captive portal</html>" } });
    const error = (await client().auth.methods().catch((e: unknown) => e)) as ApiContractError;
    expect(error.issues).toEqual([expect.stringMatching(/^<root>: /)]);
  });

  it("turns a dropped connection into a network error", async () => {
    await h.call("POST", "/__double/faults", { body: { path: "/api/auth/methods", drop: true } });
    const error = await client().auth.methods().catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiNetworkError);
    expect(error).toMatchObject({ code: "network_error", message: "network request failed" });
  });

  it("sends a raw body with its own type and a JSON body as JSON", async () => {
    tokens = await mint();
    const api = client();
    await api.core.request({ method: "POST", path: "/api/auth/logout", rawBody: new Blob(["x"]), auth: false, schema: null }).catch(() => {});
    await api.core.request({ method: "POST", path: "/api/auth/logout", body: { refreshToken: "r" }, auth: false, schema: z.unknown() });
    expect((await requests("/api/auth/logout")).map((r) => [r.headers["content-type"], r.headers.authorization])).toEqual([
      ["application/octet-stream", undefined],
      ["application/json", undefined],
    ]);
  });
});

describe("the code of a refusal", () => {
  it.each([
    [{ message: "invalid_pin" }, 401, "invalid_pin"],
    [{ message: ["too_short", "too_long"] }, 400, "too_short"],
    [{ message: [42, "x"] }, 400, "http_400"],
    [{ message: "" }, 409, "http_409"],
    [{ error: "x" }, 500, "http_500"],
    ["<html>bad gateway</html>", 502, "http_502"],
    [undefined, 404, "http_404"],
  ])("of %j with status %i is %s", (body, status, code) => {
    expect(errorCode(body, status)).toBe(code);
  });

  it.each([
    ["en", { messageEn: "  Wrong PIN.  ", messageAr: "خطأ" }, "Wrong PIN."],
    ["ar", { messageEn: "Wrong PIN.", messageAr: " الرمز خطأ " }, "الرمز خطأ"],
    ["ar-SA", { messageAr: "x".repeat(600) }, "x".repeat(600)],
    ["ar", { messageAr: "x".repeat(601) }, null],
    ["en", { messageEn: "   " }, null],
    ["en", "plain text", null],
  ])("gives the server's own sentence in %s", (language, body, sentence) => {
    expect(new ApiHttpError(400, body).sentence(language)).toBe(sentence);
  });

  it("gives a numeric detail only", () => {
    const error = new ApiHttpError(429, { message: "slow_down", retryAfter: 30, label: "x" });
    expect([error.detail("retryAfter"), error.detail("label"), error.detail("missing")]).toEqual([30, null, null]);
  });
});
