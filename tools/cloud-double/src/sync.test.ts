import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startHarness, type Harness } from "./test-client.js";

const TILL_A = "01J00000000000000000000AAA";
const TILL_B = "01J00000000000000000000BBB";

function event(id: string, rowUid: string, payload: Record<string, unknown> = { name_ar: "صنف" }) {
  return { eventId: id, tableName: "categories", action: "insert", rowUid, payload };
}

describe("sync push, pull and snapshot", () => {
  let h: Harness;
  let a: string;
  let b: string;
  beforeAll(async () => {
    h = await startHarness();
    a = await h.tokenFor(TILL_A);
    b = await h.tokenFor(TILL_B);
  });
  afterAll(() => h.cloud.close());

  it("takes a push once, answers the repeat as duplicates, and gives the events to other devices only", async () => {
    const { body: before } = await h.call("GET", "/api/sync/pull?since=0&limit=500", { token: b });
    const base = before.latestVersion as number;
    const push = { events: [event("E1", "R1"), event("E2", "R2")] };

    const first = await h.call("POST", "/api/sync/push", { token: a, body: push });
    expect(first).toEqual({ status: 200, body: { applied: 2, duplicates: [], latestVersion: base + 2, rejected: [] } });
    const again = await h.call("POST", "/api/sync/push", { token: a, body: push });
    expect(again.body).toEqual({ applied: 0, duplicates: ["E1", "E2"], latestVersion: base + 2, rejected: [] });

    const other = await h.call("GET", `/api/sync/pull?since=${base}&limit=500`, { token: b });
    expect(other.body.events.map((e: any) => [e.eventId, e.version, e.deviceUid])).toEqual([
      ["E1", base + 1, TILL_A],
      ["E2", base + 2, TILL_A],
    ]);
    expect(other.body).toMatchObject({ latestVersion: base + 2, hasMore: false, resyncRequired: false });
    const own = await h.call("GET", `/api/sync/pull?since=${base}&limit=500`, { token: a });
    expect(own.body).toMatchObject({ events: [], latestVersion: base + 2 });
  });

  it("pages a pull and asks for a resync when the cursor lies beyond the log", async () => {
    const paged = await h.call("GET", "/api/sync/pull?since=0&limit=3", { token: b });
    expect(paged.body.events.map((e: any) => e.version)).toEqual([1, 2, 3]);
    expect(paged.body.hasMore).toBe(true);
    const ahead = await h.call("GET", "/api/sync/pull?since=999999&limit=5", { token: b });
    expect(ahead.body).toMatchObject({ events: [], resyncRequired: true });
  });

  it("rejects malformed events one by one and keeps the rest", async () => {
    const answer = await h.call("POST", "/api/sync/push", {
      token: a,
      body: { events: [event("E3", "R3", [1, 2] as never), { eventId: "E4", tableName: "categories", action: "upsert", rowUid: "R4", payload: {} }, event("E5", "R5")] },
    });
    expect(answer.body.applied).toBe(1);
    expect(answer.body.rejected).toEqual([
      { eventId: "E3", tableName: "categories", action: "insert", rowUid: "R3", reason: "payload_not_object" },
      { eventId: "E4", tableName: "categories", action: "upsert", rowUid: "R4", reason: "action_invalid" },
    ]);
  });

  it("refuses a second receipt of one transfer with its items and movements, and takes the first", async () => {
    const row = (id: string, tableName: string, rowUid: string, payload: Record<string, unknown>) => ({ eventId: id, tableName, action: "insert", rowUid, payload });
    const receipt = (n: string, transfer: string) => [
      row(`RC${n}`, "stock_transfer_receipts", `REC${n}`, { transfer_uid: transfer }),
      row(`RI${n}`, "stock_transfer_receipt_items", `RIT${n}`, { receipt_uid: `REC${n}`, transfer_uid: transfer }),
      row(`RM${n}`, "stock_movements", `MOV${n}`, { transfer_receipt_uid: `REC${n}`, qty_delta: 5 }),
    ];
    const first = await h.call("POST", "/api/sync/push", { token: a, body: { events: receipt("1", "TRF1") } });
    expect(first.body).toMatchObject({ applied: 3, rejected: [] });
    const second = await h.call("POST", "/api/sync/push", { token: b, body: { events: [...receipt("2", "TRF1"), ...receipt("3", "TRF2")] } });
    expect(second.body.applied).toBe(3);
    expect(second.body.rejected.map((r: any) => [r.rowUid, r.reason])).toEqual([
      ["REC2", "transfer_already_received"],
      ["RIT2", "transfer_receipt_refused"],
      ["MOV2", "transfer_receipt_refused"],
    ]);
    // A movement naming a receipt the log never took is refused too; other movements pass.
    const stray = await h.call("POST", "/api/sync/push", {
      token: b,
      body: { events: [row("RM9", "stock_movements", "MOV9", { transfer_receipt_uid: "NOPE" }), row("RM8", "stock_movements", "MOV8", { transfer_receipt_uid: null })] },
    });
    expect(stray.body.rejected.map((r: any) => r.rowUid)).toEqual(["MOV9"]);
    expect(stray.body.applied).toBe(1);
  });

  it.each([
    ["no bearer token", undefined, "/api/sync/pull?since=0", 401, "missing_token"],
    ["a bad cursor", "a", "/api/sync/pull?since=-1", 400, "invalid_query"],
    ["a snapshot as of a version not reached", "a", "/api/sync/snapshot?table=products&asOf=999999", 400, "invalid_query"],
  ])("refuses %s", async (_name, who, path, status, code) => {
    const answer = await h.call("GET", path, { token: who ? a : undefined });
    expect(answer.status).toBe(status);
    expect(answer.body.message).toBe(code);
  });

  it("serves a snapshot as of a version, in pages by uid, with updates and deletes folded in", async () => {
    const asOf = (await h.call("POST", "/api/sync/push", {
      token: a,
      body: {
        events: [
          { eventId: "S1", tableName: "kitchen_stations", action: "insert", rowUid: "K1", payload: { name: "grill" } },
          { eventId: "S2", tableName: "kitchen_stations", action: "insert", rowUid: "K2", payload: { name: "cold" } },
          { eventId: "S3", tableName: "kitchen_stations", action: "insert", rowUid: "K3", payload: { name: "bar" } },
          { eventId: "S4", tableName: "kitchen_stations", action: "update", rowUid: "K1", payload: { uid: "K1", name: "hot grill" } },
          { eventId: "S5", tableName: "kitchen_stations", action: "delete", rowUid: "K2", payload: { uid: "K2" } },
        ],
      },
    })).body.latestVersion as number;
    await h.call("POST", "/api/sync/push", { token: a, body: { events: [{ eventId: "S6", tableName: "kitchen_stations", action: "delete", rowUid: "K3", payload: {} }] } });

    const { body: manifest } = await h.call("GET", "/api/sync/snapshot", { token: b });
    expect(manifest.version).toBe(asOf + 1);
    expect(manifest.tables).toContainEqual({ table: "kitchen_stations", rows: 1 });
    expect(manifest.tables).toContainEqual({ table: "products", rows: 6 });

    const first = await h.call("GET", `/api/sync/snapshot?table=kitchen_stations&limit=1&asOf=${asOf}`, { token: b });
    expect(first.body).toEqual({ version: asOf, table: "kitchen_stations", rows: [{ uid: "K1", name: "hot grill" }], hasMore: true, nextAfter: "K1" });
    const second = await h.call("GET", `/api/sync/snapshot?table=kitchen_stations&limit=1&asOf=${asOf}&after=K1`, { token: b });
    expect(second.body).toEqual({ version: asOf, table: "kitchen_stations", rows: [{ uid: "K3", name: "bar" }], hasMore: false, nextAfter: null });
  });
});
