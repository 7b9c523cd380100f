import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startHarness, type Harness } from "./test-client.js";

const TILL = "01J00000000000000000000AAA";
const event = (id: string) => ({ eventId: id, tableName: "categories", action: "insert", rowUid: `R-${id}`, payload: {} });

describe("the sync controls", () => {
  let h: Harness;
  let token: string;
  beforeAll(async () => {
    h = await startHarness();
    token = await h.tokenFor(TILL);
  });
  afterAll(() => h.cloud.close());

  it("refuses every batch holding a marked event, whole and without naming it, and stores none of it", async () => {
    await h.call("POST", "/__double/sync/refuse", { body: { eventIds: ["BAD"] } });
    const before = (await h.call("GET", "/api/sync/pull?since=0&limit=1", { token })).body.latestVersion;
    const refused = await h.call("POST", "/api/sync/push", { token, body: { events: [event("OK1"), event("BAD")] } });
    expect(refused).toEqual({ status: 422, body: { message: "batch_refused", rejections: [] } });
    const alone = await h.call("POST", "/api/sync/push", { token, body: { events: [event("OK1")] } });
    expect(alone.body).toMatchObject({ applied: 1, latestVersion: before + 1 });
    await h.call("DELETE", "/__double/sync/refuse");
    expect((await h.call("POST", "/api/sync/push", { token, body: { events: [event("BAD")] } })).status).toBe(200);
  });

  it("stores a push and then drops the connection unanswered", async () => {
    await h.call("POST", "/__double/faults", { body: { path: "/api/sync/push", dropAfter: true } });
    const push = { events: [event("DROPPED")] };
    await expect(
      fetch(`${h.cloud.origin}/api/sync/push`, {
        method: "POST",
        headers: { authorization: `Bearer ${token}`, "content-type": "application/json" },
        body: JSON.stringify(push),
      }),
    ).rejects.toThrow();
    expect((await h.call("POST", "/api/sync/push", { token, body: push })).body).toMatchObject({ applied: 0, duplicates: ["DROPPED"] });
  });

  it("lets the first requests through before a fault that skips them", async () => {
    await h.call("POST", "/__double/faults", { body: { path: "/api/status", status: 503, skip: 2 } });
    const statuses = [];
    for (let i = 0; i < 4; i++) statuses.push((await h.call("GET", "/api/status")).status);
    expect(statuses).toEqual([200, 200, 503, 200]);
  });

  it("asks for a resync on as many pulls as told, then pulls normally", async () => {
    await h.call("POST", "/__double/sync/resync", { body: { tenantUid: h.demo.tenantUid, times: 2 } });
    const flags = [];
    for (let i = 0; i < 3; i++) flags.push((await h.call("GET", "/api/sync/pull?since=0&limit=1", { token })).body.resyncRequired);
    expect(flags).toEqual([true, true, false]);
  });

  it("appends the cloud's own rows to the shop's log as inserts of its device", async () => {
    const row = { uid: "CP1", product_uid: "P1", qty_base: 5, covered_count: 2, boundary_version: 9, run_rows: 1 };
    const added = await h.call("POST", "/__double/sync/rows", { body: { tenantUid: h.demo.tenantUid, tableName: "stock_checkpoints", rows: [row] } });
    expect(added.status).toBe(200);
    const pulled = await h.call("GET", `/api/sync/pull?since=${added.body.latestVersion - 1}&limit=10`, { token });
    expect(pulled.body.events).toEqual([
      expect.objectContaining({ tableName: "stock_checkpoints", action: "insert", rowUid: "CP1", deviceUid: "CLOUD", payload: { tenant_id: h.demo.tenantUid, ...row } }),
    ]);
  });

  it.each([
    ["/__double/sync/rows", { tenantUid: "x", tableName: "Robert'); DROP", rows: [] }, 400],
    ["/__double/sync/rows", { tenantUid: "nobody", tableName: "products", rows: [{ uid: "A" }] }, 404],
    ["/__double/sync/rows", { tenantUid: "x", tableName: "products", rows: [{ name: "no uid" }] }, 400],
    ["/__double/sync/resync", { tenantUid: "nobody" }, 404],
    ["/__double/sync/refuse", { eventIds: "BAD" }, 400],
  ])("refuses a malformed control request to %s", async (path, body, status) => {
    expect((await h.call("POST", path, { body })).status).toBe(status);
  });
});
