import { startHarness, type Harness } from "@wendrilo/cloud-double/testing";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { createApiClient } from "../../cloud/client";
import { readMeta, writeMeta } from "../../local-db/meta";
import type { StatementDriver } from "../../local-db/statement-driver";
import { freshShopDatabase } from "../../local-db/testing/shop-fixture";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { createOnlineOrderLinks, PENDING_LINKS_KEY } from "./online-order-links";

const TILL = "01J00000000000000000000AAA";

describe.skipIf(!(await replicaDoorsReady()))("online-order links against the cloud stand-in", () => {
  let h: Harness;
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  let token: string;
  beforeAll(async () => {
    h = await startHarness();
    token = await h.tokenFor(TILL);
    replicas = new ReplicaDoors();
  });
  afterAll(async () => {
    await h.cloud.close();
    await replicas.close();
  });
  beforeEach(async () => {
    db = await freshShopDatabase(replicas);
    await h.call("DELETE", "/__double/faults");
    await h.call("DELETE", "/__double/requests");
    await h.call("POST", "/__double/orders", {
      body: {
        tenantUid: h.demo.tenantUid,
        orders: [{ uid: "o-1" }, { uid: "o-2" }, { uid: "o/3?x" }, { uid: "o-done", status: "cancelled" }],
      },
    });
  });

  const links = () => {
    const client = createApiClient({ baseUrl: h.cloud.origin, getTokens: () => ({ accessToken: token, refreshToken: "r", expiresIn: 900 }) });
    return createOnlineOrderLinks({ db, sold: (orderUid, invoiceUid) => client.orders.sold(orderUid, { invoiceUid }) });
  };
  const pending = async () => JSON.parse((await readMeta(db, PENDING_LINKS_KEY)) ?? "{}") as Record<string, string>;
  const fail = (orderUid: string, status: number, message: string) =>
    h.call("POST", "/__double/faults", { body: { path: `/api/orders/${encodeURIComponent(orderUid)}/sold`, status, body: { message } } });
  const orders = async () => (await h.call("GET", `/__double/orders?tenantUid=${h.demo.tenantUid}`)).body.orders as { uid: string; invoiceUid: string | null }[];

  it.each([
    { label: "a success removes the link", order: "o-1", fault: null, outcome: "linked", left: {} },
    { label: "a 500 keeps it", order: "o-1", fault: [500, "internal_error"] as const, outcome: "kept", left: { "o-1": "inv-1" } },
    { label: "an unknown order removes it", order: "o-missing", fault: null, outcome: "refused", left: {} },
    { label: "a closed order removes it", order: "o-done", fault: null, outcome: "refused", left: {} },
    { label: "an order already sold by another invoice removes it", order: "o-2", fault: [409, "invoice_already_linked"] as const, outcome: "refused", left: {} },
  ])("$label", async ({ order, fault, outcome, left }) => {
    if (fault) await fail(order, fault[0], fault[1]);
    expect(await links().link(order, "inv-1")).toBe(outcome);
    expect(await pending()).toEqual(left);
  });

  it("sends the order uid as one path segment", async () => {
    expect(await links().link("o/3?x", "inv-9")).toBe("linked");
    const { body } = await h.call("GET", "/__double/requests");
    expect(body.requests.map((r: { path: string }) => r.path)).toEqual(["/api/orders/o%2F3%3Fx/sold"]);
    expect((await orders()).find((o) => o.uid === "o/3?x")?.invoiceUid).toBe("inv-9");
  });

  it("keeps the link while the cloud is out of reach and tells it on the retry, counting each outcome", async () => {
    await h.call("POST", "/__double/outage", { body: { down: true } });
    const till = links();
    for (const order of ["o-1", "o-2", "o-missing"]) expect(await till.link(order, `inv-${order}`)).toBe("kept");
    await h.call("POST", "/__double/outage", { body: { down: false } });
    await fail("o-2", 503, "maintenance");
    expect(await till.retryAll()).toEqual({ linked: 1, refused: 1, kept: 1 });
    expect(await pending()).toEqual({ "o-2": "inv-o-2" });
    expect((await orders()).find((o) => o.uid === "o-1")?.invoiceUid).toBe("inv-o-1");
  });

  it("serialises concurrent links so none overwrites another", async () => {
    await h.call("POST", "/__double/outage", { body: { down: true } });
    const till = links();
    await Promise.all(["o-1", "o-2", "o-missing", "o-done"].map((order) => till.link(order, `inv-${order}`)));
    await h.call("POST", "/__double/outage", { body: { down: false } });
    expect(Object.keys(await pending()).sort()).toEqual(["o-1", "o-2", "o-done", "o-missing"]);
  });

  it.each([
    { label: "text that is not JSON", stored: "{oops", left: { "o-1": "inv-1" } },
    { label: "a list", stored: "[1,2]", left: { "o-1": "inv-1" } },
    { label: "links to values that are not invoice uids", stored: '{"o-2":5,"o-done":"inv-x"}', left: { "o-1": "inv-1", "o-done": "inv-x" } },
  ])("reads a damaged pending value ($label) without failing, keeping what is sound", async ({ stored, left }) => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await writeMeta(db, PENDING_LINKS_KEY, stored);
    await h.call("POST", "/__double/outage", { body: { down: true } });
    expect(await links().link("o-1", "inv-1")).toBe("kept");
    await h.call("POST", "/__double/outage", { body: { down: false } });
    expect(await pending()).toEqual(left);
    vi.restoreAllMocks();
  });
});
