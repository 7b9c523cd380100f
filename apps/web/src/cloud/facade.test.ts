import { describe, expect, it, vi } from "vitest";

// Which answer-schema modules have been imported, to see the lazily loaded areas wait for first use.
const loaded = vi.hoisted(() => new Set<string>());
vi.mock("./contract/activity", async (original) => {
  loaded.add("activity");
  return original();
});
import { createApiClient } from "./client";
import type { OperationInfo } from "./operations";
import { PUBLISHED } from "./published-operations";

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

describe("a lazily loaded area", () => {
  it("imports its module on first use, once", async () => {
    const fetch = vi.fn(async () => new Response(JSON.stringify({ entries: [], nextBefore: null }), { status: 200 }));
    const client = createApiClient({ baseUrl: "https://cloud.test", fetch, getTokens: () => tokens });
    expect(loaded.has("activity")).toBe(false);
    await expect(client.activity.list()).resolves.toEqual({ entries: [], nextBefore: null });
    await client.activity.list();
    expect([...loaded]).toEqual(["activity"]);
  });
});
