import { beforeAll, beforeEach, describe, expect, it } from "vitest";
import { createApiClient, type ApiClient } from "./client";
import { ApiContractError, ApiHttpError, ApiNetworkError } from "./errors";
import { cloudDoubleForFile } from "./testing";

// How the areas fail: a 2xx answer missing a field, the stand-in's refusals in both languages,
// and its fault controls on the new routes.
const cloud = cloudDoubleForFile();
let client: ApiClient;

beforeAll(async () => {
  const h = cloud();
  const token = await h.tokenFor("01J0000000000000000000TEST");
  client = createApiClient({ baseUrl: h.cloud.origin, getTokens: () => ({ accessToken: token, refreshToken: "unused", expiresIn: 900 }) });
});
beforeEach(async () => {
  await cloud().call("DELETE", "/__double/faults");
});

const fault = (body: Record<string, unknown>) => cloud().call("POST", "/__double/faults", { body });

describe("answers that miss a field", () => {
  it.each([
    { path: "/api/branches", body: { branches: [{ uid: "b", nameAr: "أ", nameEn: "A", code: "M" }] }, run: () => client.branches.list(), field: "branches.0.status" },
    { path: "/api/zatca/compliance", body: { enabled: true, activeUnits: 1, pending: 0, rejected: 0, overdue: 0 }, run: () => client.zatca.compliance(), field: "oldestPendingAt" },
    { path: "/api/ai/conversations", body: { conversations: [{ uid: "c", updatedAt: "2026-01-01T00:00:00Z" }] }, run: () => client.assistant.conversations(), field: "conversations.0.title" },
    { path: "/api/orders/inbox", body: {}, run: () => client.orders.inbox(), field: "orders" },
    { path: "/api/eta/taxpayer", body: { taxpayer: { registrationNumber: "123456789", name: "n", activityCode: "1", signingMode: "external", clientId: "c", hasClientSecret: true, environment: "preprod" } }, run: () => client.eta.taxpayer(), field: "taxpayer.address" },
    { path: "/api/eta/taxpayer", body: { taxpayer: { registrationNumber: "123456789", name: "n", activityCode: "1", address: { country: "EG", governate: "g", regionCity: "r", street: "s", buildingNumber: "1" }, signingMode: "external", clientId: "c", clientSecret: "leaked", environment: "preprod" } }, run: () => client.eta.taxpayer(), field: "taxpayer.hasClientSecret" },
    { path: "/api/eta/submissions", body: { submissions: [{ uid: "s", deviceUid: "d", invoiceUid: null, receiptUuid: "u", receiptNumber: "1", status: "accepted", validationStatus: "valid", submissionUuid: null, longId: null, attempts: 1, issuedAt: "2026-01-01T00:00:00Z", submittedAt: null, hoursToDeadline: null }] }, run: () => client.eta.submissions({}), field: "submissions.0.validationStatus" },
    { path: "/api/eta/invoices/x/signing-payload", body: { uid: "x", internalId: "E-1", documentJson: "{}", canonical: "\"A\"\"1\"", digestHex: "zz", digestBase64: "AA==" }, run: () => client.eta.signingPayload("x"), field: "digestHex" },
  ])("$path names $field", async ({ path, body, run, field }) => {
    await fault({ path, status: 200, body });
    const error = await run().catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiContractError);
    expect((error as ApiContractError).issues.some((issue) => issue.startsWith(`${field}: `))).toBe(true);
    expect((error as ApiContractError).message).toContain(`response from ${path}`);
  });
});

describe("refusals", () => {
  it.each([
    { label: "an unknown branch", run: () => client.branches.archive("no-such-branch"), status: 404, code: "branch_not_found" },
    { label: "a hostname that is not one", run: () => client.domains.add({ hostname: "not a host" }), status: 400, code: "invalid_body" },
    { label: "a message to a customer the shop does not have", run: () => client.messaging.debtReminder("no-such-customer", {}), status: 404, code: "customer_not_found" },
    { label: "Egypt's e-receipts for a Saudi shop", run: () => client.eta.devices(), status: 409, code: "eta_not_applicable" },
    { label: "a receipt link nobody made", run: () => client.receipts.view({ token: "x".repeat(32) }), status: 404, code: "receipt_link_not_found" },
  ])("$label: the code and both sentences", async ({ run, status, code }) => {
    const error = await run().catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiHttpError);
    expect(error).toMatchObject({ status, code });
    expect((error as ApiHttpError).sentence("ar")).toMatch(/[\u0600-\u06FF]/);
    expect((error as ApiHttpError).sentence("en")).toMatch(/^[\x20-\x7E]+$/);
  });
});

describe("a path parameter", () => {
  it('reaches the stand-in as one segment: "a/b c"', async () => {
    cloud().cloud.double.requests = [];
    const consent = await client.messaging.consent("a/b c");
    expect(consent.customerUid).toBe("a/b c");
    expect(cloud().cloud.double.requests.at(-1)!.path).toBe("/api/messaging/customers/a%2Fb%20c/consent");
  });
});

describe("the fault controls on the areas' routes", () => {
  it.each([
    { label: "a refusal", fault: { path: "/api/domains", status: 503, body: { message: "maintenance" } }, error: ApiHttpError },
    { label: "a dropped connection", fault: { path: "/api/ai/teaser", drop: true }, error: ApiNetworkError },
    { label: "a garbled body", fault: { path: "/api/benchmarks", status: 200, text: "<html>" }, error: ApiContractError },
  ])("$label", async ({ fault: f, error }) => {
    await fault(f);
    const run = { "/api/domains": () => client.domains.list(), "/api/ai/teaser": () => client.assistant.teaser(), "/api/benchmarks": () => client.benchmarks.get() }[f.path]!;
    await expect(run()).rejects.toBeInstanceOf(error);
    await expect(run()).resolves.toBeTruthy();
  });

  it("an outage stops every route, and they answer again after it", async () => {
    await cloud().call("POST", "/__double/outage", { body: { down: true } });
    await expect(client.sadaqah.partners()).rejects.toBeInstanceOf(ApiNetworkError);
    await cloud().call("POST", "/__double/outage", { body: { down: false } });
    expect((await client.sadaqah.partners()).partners.every((p) => p.country === "SA")).toBe(true);
  });
});
