import { describe, expect, it, vi } from "vitest";
import { createApiClient } from "./client";
import type { OperationInfo } from "./operations";

// The cloud's operations as published: method, path, and "-" for the few sent without a bearer.
const PUBLISHED = `
POST /api/auth/otp/request -
POST /api/auth/otp/verify -
POST /api/auth/register -
POST /api/auth/email/verify -
POST /api/auth/email/verify/resend -
POST /api/auth/social -
POST /api/auth/login -
POST /api/auth/second-factor -
POST /api/auth/second-factor/send -
POST /api/auth/refresh -
POST /api/auth/logout -
GET /api/auth/methods -
GET /api/auth/me +
POST /api/auth/phone/change/request +
POST /api/auth/phone/change/confirm +
POST /api/tenants +
POST /api/tenants/select +
GET /api/tenant/resolve -
GET /api/staff-auth/settings +
PUT /api/staff-auth/settings +
PUT /api/staff-auth/credentials +
POST /api/staff-auth/otp/request +
POST /api/staff-auth/login +
POST /api/staff-auth/login/second-step +
POST /api/staff-auth/login/owner +
POST /api/staff-auth/owner-pin-reset/request +
POST /api/staff-auth/owner-pin-reset/confirm +
POST /api/staff-auth/logout +
GET /api/staff-auth/sessions +
POST /api/staff-auth/passkeys/options +
GET /api/staff-auth/passkeys +
POST /api/staff-auth/passkeys +
DELETE /api/staff-auth/passkeys/{x} +
POST /api/sync/push +
GET /api/sync/pull +
GET /api/sync/snapshot +
GET /api/zatca/egs-units +
POST /api/zatca/egs-units +
GET /api/zatca/egs-units/{x} +
PUT /api/zatca/egs-units/{x}/csr +
POST /api/zatca/egs-units/{x}/compliance-csid +
POST /api/zatca/egs-units/{x}/compliance-checks +
POST /api/zatca/egs-units/{x}/production-csid +
POST /api/zatca/egs-units/{x}/suspend +
POST /api/zatca/egs-units/{x}/resume +
POST /api/zatca/egs-units/{x}/retire +
POST /api/zatca/egs-units/{x}/stamp-key +
POST /api/zatca/invoices +
POST /api/zatca/submissions +
GET /api/zatca/submissions +
GET /api/zatca/submissions/{x} +
POST /api/zatca/submissions/{x}/retry +
GET /api/zatca/compliance +
GET /api/eta/devices +
POST /api/eta/devices +
POST /api/eta/devices/{x}/test +
GET /api/eta/submissions +
GET /api/eta/taxpayer +
POST /api/eta/taxpayer +
POST /api/eta/taxpayer/test +
GET /api/eta/invoices +
POST /api/eta/invoices +
GET /api/eta/invoices/{x}/signing-payload +
POST /api/eta/invoices/{x}/signature +
POST /api/eta/invoices/{x}/submit +
POST /api/media/uploads +
POST /api/media/uploads/{x}/complete +
POST /api/media/shop-logo/uploads +
POST /api/media/shop-logo/uploads/{x}/complete +
GET /api/media/storage +
GET /api/messaging/customers/{x}/consent +
PUT /api/messaging/customers/{x}/consent +
POST /api/messaging/customers/{x}/debt-reminder +
POST /api/messaging/customers/{x}/statement-share +
POST /api/messaging/invoices/{x}/share +
POST /api/messaging/supplier-order +
GET /api/messaging/owner-daily-summary +
PUT /api/messaging/owner-daily-summary +
GET /api/messaging/owner-weekly-guard +
PUT /api/messaging/owner-weekly-guard +
GET /api/exports +
GET /api/exports/{x} +
GET /api/orders/inbox +
POST /api/orders/{x}/accept +
POST /api/orders/{x}/reject +
POST /api/orders/{x}/status +
POST /api/orders/{x}/sold +
GET /api/orders/ratings +
POST /api/orders/scan-and-go/claim +
POST /api/orders/scan-and-go/sold +
POST /api/receipts/invoices/{x}/link +
POST /api/public/receipts/view -
GET /api/branches +
POST /api/branches +
PATCH /api/branches/{x} +
POST /api/branches/{x}/archive +
GET /api/branches/devices +
POST /api/branches/devices +
GET /api/branches/staff +
POST /api/branches/{x}/staff/{x} +
DELETE /api/branches/{x}/staff/{x} +
GET /api/branches/anomalies +
GET /api/domains +
POST /api/domains +
POST /api/domains/{x}/verify +
DELETE /api/domains/{x} +
GET /api/activity +
GET /api/activity/{x}/row +
POST /api/channels/link-codes +
GET /api/channels/links +
DELETE /api/channels/links/{x} +
GET /api/catalogue/barcode +
POST /api/ai/catalogue/translate +
POST /api/ai/vision/read +
POST /api/ai/rules/parse +
POST /api/ai/assistant +
GET /api/ai/conversations +
GET /api/ai/conversations/{x}/messages +
POST /api/ai/chat +
GET /api/ai/memory +
POST /api/ai/memory +
DELETE /api/ai/memory +
DELETE /api/ai/memory/{x} +
GET /api/ai/settings +
PUT /api/ai/settings +
GET /api/ai/agents +
POST /api/ai/agents +
GET /api/ai/agents/{x}/grants +
PUT /api/ai/agents/{x}/grants +
GET /api/ai/agents/{x}/tools +
POST /api/ai/brief/refresh +
GET /api/ai/teaser +
POST /api/ai/intents/{x}/outcome +
GET /api/benchmarks +
GET /api/sadaqah/partners +
GET /api/admin/auth-methods +
PUT /api/admin/auth-methods +
GET /api/status -
`
  .trim()
  .split("\n")
  .map((line) => {
    const [method, path, bearer] = line.split(" ") as [string, string, string];
    return { method, path, auth: bearer === "+" };
  });

// The sync requests have their own transport; the refresh is the core's own call.
const ELSEWHERE = new Set(["POST /api/sync/push", "GET /api/sync/pull", "GET /api/sync/snapshot", "POST /api/auth/refresh"]);

function facadeOperations(value: unknown, seen = new Set<unknown>()): OperationInfo[] {
  if (value === null || (typeof value !== "object" && typeof value !== "function") || seen.has(value)) return [];
  seen.add(value);
  const info = value as Partial<OperationInfo>;
  const own = typeof value === "function" && typeof info.path === "string" ? [{ method: info.method!, path: info.path, auth: info.auth! }] : [];
  return [...own, ...Object.values(value).flatMap((inner) => facadeOperations(inner, seen))];
}

const key = (op: { method: string; path: string }) => `${op.method} ${op.path}`;
const tokens = { accessToken: "a.e30.c", refreshToken: "r", expiresIn: 900 };

describe("the client facade", () => {
  const client = createApiClient({ baseUrl: "https://cloud.test", getTokens: () => tokens });
  const ops = facadeOperations(client);

  it("has every published operation, with its bearer, and none beyond them", () => {
    const published = PUBLISHED.filter((op) => !ELSEWHERE.has(key(op)));
    expect(ops.map(key).sort()).toEqual(published.map(key).sort());
    expect(ops.filter((op) => op.auth).map(key).sort()).toEqual(published.filter((op) => op.auth).map(key).sort());
  });

  it("has each operation once", () => {
    expect(new Set(ops.map(key)).size).toBe(ops.length);
  });
});

describe("paths and queries as sent", () => {
  function recording() {
    const fetch = vi.fn(async (_input: string, _init: RequestInit) => new Response(JSON.stringify({}), { status: 200 }));
    const client = createApiClient({ baseUrl: "https://cloud.test", fetch, getTokens: () => tokens });
    return { client, sent: () => fetch.mock.calls.map(([url, init]) => `${init.method} ${url.slice("https://cloud.test".length)}`) };
  }

  // The answers here fail their schemas on purpose: only what went out is looked at.
  const attempt = (call: Promise<unknown>) => call.catch(() => undefined);

  it.each([
    { label: "conversations ask for 30 by default", run: (c: R) => c.assistant.conversations(), sent: "GET /api/ai/conversations?limit=30" },
    { label: "a conversation's messages ask for 100 by default", run: (c: R) => c.assistant.messages("c1"), sent: "GET /api/ai/conversations/c1/messages?limit=100" },
    { label: "a given limit replaces the default", run: (c: R) => c.assistant.conversations({ limit: 5 }), sent: "GET /api/ai/conversations?limit=5" },
    { label: "optional keys stay off until given", run: (c: R) => c.zatca.submissions(), sent: "GET /api/zatca/submissions" },
    {
      label: "given keys go in the declared order, encoded",
      run: (c: R) => c.zatca.submissions({ limit: 10, status: "a&b=c", egsUnitUid: "u 1" }),
      sent: "GET /api/zatca/submissions?status=a%26b%3Dc&egsUnitUid=u+1&limit=10",
    },
    { label: "a key the operation does not declare is not sent", run: (c: R) => c.eta.invoices({ status: "valid", deviceUid: "d" } as never), sent: "GET /api/eta/invoices?status=valid" },
    { label: "a passkey list names its staff member", run: (c: R) => c.passkeys.list({ staffUid: "s/1" }), sent: "GET /api/staff-auth/passkeys?staffUid=s%2F1" },
    { label: "a parameter is one path segment", run: (c: R) => c.branches.update("a/b c", {}), sent: "PATCH /api/branches/a%2Fb%20c" },
    { label: "two parameters fill in order", run: (c: R) => c.branches.assignStaff("b?1", "s#2"), sent: "POST /api/branches/b%3F1/staff/s%232" },
  ])("$label", async ({ run, sent }) => {
    const { client, sent: log } = recording();
    await attempt(run(client));
    expect(log()).toEqual([sent]);
  });

  // A URL folds these segments (even percent-encoded) into another route's path, so nothing is sent.
  it.each(["..", ".", "", undefined])("refuses the path parameter %j before sending", async (param) => {
    const { client, sent: log } = recording();
    await expect(client.domains.remove(param as string)).rejects.toMatchObject({ name: "ApiError", code: "invalid_path_parameter" });
    await expect(client.branches.assignStaff("b1", param as string)).rejects.toMatchObject({ code: "invalid_path_parameter" });
    expect(log()).toEqual([]);
  });

  it("sends the body and passes the signal last", async () => {
    const fetch = vi.fn(async (_input: string, _init: RequestInit) => new Response(JSON.stringify({ ok: true }), { status: 200 }));
    const client = createApiClient({ baseUrl: "https://cloud.test", fetch, getTokens: () => tokens });
    const controller = new AbortController();
    await client.domains.remove("d1", undefined, controller.signal);
    await attempt(client.messaging.saveConsent("c1", { whatsapp: true, sms: false }, controller.signal));
    expect(fetch.mock.calls[0]![1].signal).toBe(controller.signal);
    expect(fetch.mock.calls[1]![1]).toMatchObject({ method: "PUT", body: JSON.stringify({ whatsapp: true, sms: false }), signal: controller.signal });
  });
});

type R = ReturnType<typeof createApiClient>;
