import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ReplicaDoors, replicaDoorsReady } from "../../../testing/replica-doors";
import type { StatementDriver } from "../../statement-driver";
import { roundStockSum } from "../../../common/quantity";
import { freshShopDatabase, insertRows } from "../../testing/shop-fixture";
import { context, expectEventsCarryRows, seedProduct, SHOP, snapshot } from "../../testing/stock-fixture";
import { roundedStockSum } from "./rounded-stock-sum";
import {
  cancelStocktake,
  getStocktakeCount,
  listStocktakeLines,
  listStocktakes,
  postStocktake,
  resolveStocktakeScan,
  setCountedQty,
  startStocktake,
  stocktakeStatus,
} from "./stocktakes";

const at = (time: string) => context({ now: () => new Date(`2024-05-01T${time}.000Z`) });
const OTHER_TILL = { deviceId: "till-2" };

describe("stocktake status as stored", () => {
  it.each([
    [" In_Progress ", "in_progress"],
    ["Cancelled", "canceled"],
    ["completed", "completed"],
    [null, ""],
  ])("%s reads as %s", (stored, status) => expect(stocktakeStatus(stored)).toBe(status));
});

describe.skipIf(!(await replicaDoorsReady()))("stocktakes through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  async function shop(): Promise<StatementDriver> {
    const db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "categories", [
      { uid: "dairy", name_ar: "ألبان" },
      { uid: "cheese", name_ar: "أجبان", parent_uid: "dairy" },
    ]);
    await seedProduct(db, { uid: "p1", onHand: 10, barcode: "6281000000011", category: "cheese" });
    await seedProduct(db, { uid: "p2", onHand: 0, category: null });
    await seedProduct(db, { uid: "combo", kind: "composite", category: "dairy" });
    await db.run(`UPDATE "products" SET "sku" = 'SKU-2' WHERE "uid" = 'p2'`);
    return db;
  }

  const lineOf = async (db: StatementDriver, session: string, product = "p1") =>
    (await listStocktakeLines(db, SHOP, session)).find((l) => l.product_uid === product)!;

  it("posts counted minus the stock at the count time, not minus what was sold after it", async () => {
    const db = await shop();
    const session = await startStocktake(db, at("09:00:00"), { scope: { kind: "category", categoryUid: "dairy" }, notes: "Aisle 3" });
    const line = await lineOf(db, session.uid);
    expect((await listStocktakeLines(db, SHOP, session.uid)).map((l) => l.product_uid)).toEqual(["p1"]);
    expect(line.system_qty).toBe(10);
    expect(await setCountedQty(db, at("09:10:00"), line.uid, 8)).toEqual({ countedQty: 8, stockAtCount: 10 });
    await insertRows(db, SHOP, "stock_movements", [{ uid: "sale-after", product_uid: "p1", qty_delta: -2, reason: "sale", created_at: "2024-05-01T09:20:00.000Z" }]);
    const before = await snapshot(db);
    expect(await postStocktake(db, at("09:30:00"), session.uid)).toBe(1);
    expect(await db.all(`SELECT "qty_delta", "reason", "ref_uid", "notes" FROM "stock_movements" WHERE "reason" = 'stocktake'`)).toEqual([
      { qty_delta: -2, reason: "stocktake", ref_uid: session.uid, notes: "Aisle 3" },
    ]);
    expect(await db.get(`SELECT "status", "completed_at" FROM "stocktakes"`)).toEqual({ status: "completed", completed_at: "2024-05-01T09:30:00.000Z" });
    await expectEventsCarryRows(db, before);
    await expect(postStocktake(db, at("09:40:00"), session.uid)).rejects.toThrow(`stocktake ${session.uid} is already completed`);
    await expect(setCountedQty(db, at("09:40:00"), line.uid, 3)).rejects.toThrow(`stocktake ${session.uid} is completed: its counts are closed`);
  });

  it("refuses a second session over a product being counted at this branch unless confirmed; another branch may", async () => {
    const db = await shop();
    await insertRows(db, SHOP, "device_branches", [{ uid: "db-1", bound_device_uid: "till-1", branch_uid: SHOP }, { uid: "db-2", bound_device_uid: "till-2", branch_uid: "branch-2" }]);
    const first = await startStocktake(db, at("09:00:00"), { scope: { kind: "products", productUids: ["p1", "p2", "p1"] } });
    const before = await snapshot(db);
    const refusal = await startStocktake(db, at("09:05:00"), { scope: { kind: "category", categoryUid: "cheese" } }).catch((e: unknown) => e);
    expect(refusal).toMatchObject({ name: "StocktakeOverlapError", sessionUids: [first.uid], productCount: 1 });
    expect((refusal as Error).message).toBe("1 of these products are already being counted in 1 open stocktake session(s)");
    expect(await snapshot(db)).toEqual(before);
    await startStocktake(db, at("09:05:00"), { scope: { kind: "category", categoryUid: "cheese" }, confirmOverlap: true });
    const elsewhere = await startStocktake(db, { ...at("09:06:00"), ...OTHER_TILL }, { scope: { kind: "products", productUids: ["p1"] } });
    expect(elsewhere.branch_uid).toBe("branch-2");
    await expect(postStocktake(db, at("09:10:00"), elsewhere.uid)).rejects.toThrow(
      "stocktake_other_branch: this count belongs to another branch's shelf; finish it at a till of that branch",
    );
  });

  it("asks for a recount once an adopted checkpoint covers the count time", async () => {
    const db = await shop();
    const session = await startStocktake(db, at("09:00:00"), { scope: { kind: "products", productUids: ["p1"] } });
    const line = await lineOf(db, session.uid);
    await setCountedQty(db, at("09:10:00"), line.uid, 7);
    await db.run(`UPDATE "stock_movements" SET "sync_version" = 3`);
    await insertRows(db, SHOP, "stock_checkpoints", [
      { uid: "cp", product_uid: "p1", qty_base: 10, covered_count: 1, boundary_version: 5, run_rows: 1, covered_through: "2024-05-01T09:10:00.000Z" },
    ]);
    await db.run(`INSERT INTO "meta" ("key", "value") VALUES ('ledger.adopted_boundary', '5')`);
    const before = await snapshot(db);
    await expect(postStocktake(db, at("09:20:00"), session.uid)).rejects.toMatchObject({ code: "stocktake_horizon" });
    expect(await snapshot(db)).toEqual(before);
    expect(await setCountedQty(db, at("09:25:00"), line.uid, 7, { recount: true })).toEqual({ countedQty: 7, stockAtCount: 10 });
    expect(await postStocktake(db, at("09:30:00"), session.uid)).toBe(1);
  });

  it.each<[string, Parameters<typeof startStocktake>[2]["scope"], string[] | null]>([
    ["all: the active products and those with stock, never a composite", { kind: "all" }, ["p1", "p2"]],
    ["an empty category", { kind: "category", categoryUid: "nothing" }, null],
    ["products that do not exist", { kind: "products", productUids: ["ghost"] }, null],
  ])("starts %s", async (_, scope, products) => {
    const db = await shop();
    if (products === null) {
      await expect(startStocktake(db, at("09:00:00"), { scope })).rejects.toThrow("the chosen scope has no products to count");
      expect((await snapshot(db)).stocktakes).toEqual([]);
    } else {
      const session = await startStocktake(db, at("09:00:00"), { scope });
      expect((await listStocktakeLines(db, SHOP, session.uid)).map((l) => l.product_uid).sort()).toEqual(products);
    }
  });

  it("writes each line with its stock to 3 decimals in Arabic-name order, and one event each after the session's", async () => {
    const db = await shop();
    await seedProduct(db, { uid: "p3" });
    await db.run(`UPDATE "products" SET "is_active" = 0, "name_ar" = 'أ ' || "uid" WHERE "uid" IN ('p2', 'p3')`);
    await insertRows(db, SHOP, "stock_movements", [
      { uid: "m1", product_uid: "p2", qty_delta: 0.1, reason: "manual", created_at: "2024-04-02T00:00:00.000Z" },
      { uid: "m2", product_uid: "p2", qty_delta: 0.2, reason: "manual", created_at: "2024-04-03T00:00:00.000Z" },
    ]);
    const before = await snapshot(db);
    const session = await startStocktake(db, at("09:00:00"), { scope: { kind: "all" } });
    // p2 is inactive but holds 0.1 + 0.2; p3, inactive without stock, is left out.
    const lines = await db.all<{ uid: string; product_uid: string; system_qty: number }>(
      `SELECT "uid", "product_uid", "system_qty" FROM "stocktake_items" ORDER BY "uid"`,
    );
    expect(lines.map((l) => [l.product_uid, l.system_qty])).toEqual([["p2", 0.3], ["p1", 10]]);
    const events = await db.all<{ row_uid: string; seq: number }>(
      `SELECT "row_uid", "seq" FROM "outbox" WHERE "table_name" IN ('stocktakes', 'stocktake_items') ORDER BY "seq"`,
    );
    expect(events.map((e) => e.row_uid)).toEqual([session.uid, ...lines.map((l) => l.uid)]);
    expect(events.map((e) => e.seq - events[0]!.seq)).toEqual([0, 1, 2]);
    await expectEventsCarryRows(db, before);
  });

  it("reads chosen products from one list whatever they hold, and writes nothing when an id cannot be sent", async () => {
    const db = await shop();
    await db.run(`UPDATE "products" SET "is_active" = 0 WHERE "uid" = 'p2'`);
    const hostile = `x'); DROP TABLE "products"; --`;
    const session = await startStocktake(db, at("09:00:00"), { scope: { kind: "products", productUids: ["p2", hostile, "p1", "p2", "combo"] } });
    expect((await listStocktakeLines(db, SHOP, session.uid)).map((l) => l.product_uid)).toEqual(["p1", "p2"]);
    const before = await snapshot(db);
    await expect(startStocktake(db, { ...at("09:05:00"), newId: () => "id with spaces" }, { scope: { kind: "all" }, confirmOverlap: true })).rejects.toThrow(RangeError);
    expect(await snapshot(db)).toEqual(before);
  });

  it("lists sessions newest first and says how many there are beyond the page", async () => {
    const db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "stocktakes", [1, 2, 3].map((n) => ({ uid: `st-${n}`, started_at: `2024-05-0${n}T09:00:00.000Z` })));
    await insertRows(db, SHOP, "stocktakes", [{ uid: "st-gone", started_at: "2024-05-09T09:00:00.000Z", deleted_at: "2024-05-09T10:00:00.000Z" }]);
    const page = await listStocktakes(db, SHOP, 2);
    expect([page.rows.map((row) => row.uid), page.total]).toEqual([["st-3", "st-2"], 3]);
  });

  it("rounds stock sums in the database as the page does, halves toward plus infinity", async () => {
    const db = await shop();
    const sums = [0.0005, -0.0005, 0.0015, -0.0015, 2.0005, 1.2345, -1.2345, 0.1 + 0.2, -0.0004999, 1e-12, -1e-12, 123456.7895, 7, -7, 0];
    const rounded = await Promise.all(
      sums.map((sum) => db.get<{ qty: number }>(`WITH "x"("sum") AS (SELECT ?) SELECT ${roundedStockSum(`"sum"`)} AS "qty" FROM "x"`, [sum])),
    );
    expect(rounded.map((row) => row?.qty)).toEqual(sums.map(roundStockSum));
  });

  it("resolves a scan by barcode, a unit's barcode or SKU, and tells a product outside the scope", async () => {
    const db = await shop();
    const session = await startStocktake(db, at("09:00:00"), { scope: { kind: "products", productUids: ["p1"] } });
    const line = await lineOf(db, session.uid);
    expect(await resolveStocktakeScan(db, SHOP, session.uid, " 6281000000011 ")).toMatchObject({ kind: "line", lineUid: line.uid, unitUid: null, factor: 1 });
    expect(await resolveStocktakeScan(db, SHOP, session.uid, "628100000001112")).toMatchObject({ kind: "line", unitUid: "p1-box", factor: 12 });
    expect(await resolveStocktakeScan(db, SHOP, session.uid, "SKU-2")).toEqual({ kind: "outOfScope", nameAr: "منتج p2", nameEn: "Product p2" });
    expect(await resolveStocktakeScan(db, SHOP, session.uid, "nope")).toEqual({ kind: "unknown" });
    expect(await resolveStocktakeScan(db, SHOP, session.uid, "  ")).toEqual({ kind: "unknown" });
  });

  it("writes nothing for an unchanged count, refuses a count that is no number, and cancels an open session only", async () => {
    const db = await shop();
    const session = await startStocktake(db, at("09:00:00"), { scope: { kind: "products", productUids: ["p1"] } });
    const line = await lineOf(db, session.uid);
    await setCountedQty(db, at("09:10:00"), line.uid, 4);
    const before = await snapshot(db);
    await setCountedQty(db, at("09:11:00"), line.uid, 4.0001);
    await expect(setCountedQty(db, at("09:11:00"), line.uid, Number.NaN)).rejects.toThrow(RangeError);
    await expect(setCountedQty(db, at("09:11:00"), line.uid, -1)).rejects.toThrow(RangeError);
    expect(await snapshot(db)).toEqual(before);
    expect(await setCountedQty(db, at("09:12:00"), "nope", 1)).toBeNull();
    expect(await getStocktakeCount(db, SHOP, line.uid)).toEqual({ countedQty: 4, stockAtCount: 10 });
    await cancelStocktake(db, at("09:13:00"), session.uid);
    await cancelStocktake(db, at("09:14:00"), session.uid);
    expect(await db.get(`SELECT "status", "updated_at" FROM "stocktakes"`)).toEqual({ status: "canceled", updated_at: "2024-05-01T09:13:00.000Z" });
    expect(await db.all(`SELECT "uid" FROM "stock_movements" WHERE "reason" = 'stocktake'`)).toEqual([]);
  });
});
