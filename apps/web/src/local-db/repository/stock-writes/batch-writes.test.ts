import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ReplicaDoors, replicaDoorsReady } from "../../../testing/replica-doors";
import type { StatementDriver } from "../../statement-driver";
import { freshShopDatabase, insertRows } from "../../testing/shop-fixture";
import { context, expectEventsCarryRows, seedProduct, SHOP, snapshot } from "../../testing/stock-fixture";
import { batchBalancesMany } from "../batches";
import { ledgerStockMany } from "../stock";
import { adjustStock, listMovements, openBatch, updateBatch, writeOffBatch } from "./batch-writes";

describe.skipIf(!(await replicaDoorsReady()))("adjustments and batches through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  const stockOf = async (db: StatementDriver) => (await ledgerStockMany(db, SHOP, SHOP, ["p1"])).get("p1");
  const batchesOf = async (db: StatementDriver) =>
    ((await batchBalancesMany(db, SHOP, SHOP, ["p1"])).get("p1") ?? []).map((b) => [b.batchNumber, b.expiryDate, b.qty]);

  it("adjusts by the delta rounded to 3 decimals, with its event", async () => {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db, { onHand: 10 });
    const before = await snapshot(db);
    const movement = await adjustStock(db, context(), { productUid: "p1", qtyDelta: -2.0004, reason: "damaged", notes: " broken " });
    expect(movement).toMatchObject({ qty_delta: -2, reason: "damaged", notes: "broken", branch_uid: SHOP });
    expect(await stockOf(db)).toBe(8);
    await expectEventsCarryRows(db, before);
    const listed = await listMovements(db, SHOP, SHOP, { productUid: "p1", limit: 1 });
    expect(listed.rows[0]).toMatchObject({ uid: movement.uid, product_name_ar: "منتج p1" });
    expect(listed.total).toBe((await db.all(`SELECT "uid" FROM "stock_movements" WHERE "product_uid" = 'p1'`)).length);
  });

  it.each<[string, Record<string, unknown>, string]>([
    ["a delta that rounds to 0", { qtyDelta: 0.0004 }, "a stock adjustment must move a non-zero quantity"],
    ["a delta that is no number", { qtyDelta: Number.NaN }, "a stock adjustment must move a non-zero quantity"],
    ["a composite product", { productUid: "combo" }, "COMPOSITE_HAS_NO_STOCK"],
    ["an unknown batch", { batchUid: "nope" }, "unknown_batch"],
    ["another product's batch", { batchUid: "b-other" }, "batch_wrong_product"],
    ["an unknown product", { productUid: "ghost" }, "unknown_product"],
  ])("refuses adjusting %s and writes nothing", async (_, more, message) => {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db, { onHand: 10 });
    await seedProduct(db, { uid: "combo", kind: "composite" });
    await insertRows(db, SHOP, "product_batches", [{ uid: "b-other", product_uid: "combo", batch_number: "X" }]);
    const before = await snapshot(db);
    await expect(adjustStock(db, context(), { productUid: "p1", qtyDelta: 1, reason: "count", ...more })).rejects.toThrow(message);
    expect(await snapshot(db)).toEqual(before);
  });

  it("opens a batch from stock without batch, joins it on the second call and refuses more than is unbatched", async () => {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db, { onHand: 10 });
    const first = await openBatch(db, context(), { productUid: "p1", qty: 4, batchNumber: "L7", expiryDate: "2025-03-01", fromUnbatchedStock: true });
    const second = await openBatch(db, context(), { productUid: "p1", qty: 6, batchNumber: "L7", expiryDate: "2025-03-01", fromUnbatchedStock: true });
    expect(second).toMatchObject({ batchUid: first.batchUid, joinedExisting: true });
    expect(await batchesOf(db)).toEqual([["L7", "2025-03-01", 10]]);
    expect(await stockOf(db)).toBe(10);
    const before = await snapshot(db);
    await expect(openBatch(db, context(), { productUid: "p1", qty: 1, batchNumber: "L8", fromUnbatchedStock: true })).rejects.toThrow("not_enough_unbatched");
    expect(await snapshot(db)).toEqual(before);
  });

  it.each<[string, Record<string, unknown>, string]>([
    ["a quantity of 0", { qty: 0 }, "invalid_qty"],
    ["a batch number too long", { batchNumber: "x".repeat(65) }, "invalid_batch_number"],
    ["an expiry that is no date", { expiryDate: "2025-13-01" }, "invalid_expiry"],
    ["an unknown product", { productUid: "ghost" }, "unknown_product"],
  ])("refuses opening a batch with %s", async (_, more, code) => {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db, { onHand: 10 });
    await expect(openBatch(db, context(), { productUid: "p1", qty: 1, ...more })).rejects.toThrow(code);
    expect((await snapshot(db)).outbox).toEqual([]);
  });

  it("corrects a batch, writes nothing when unchanged, and writes off its whole balance only while it holds some", async () => {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db, { onHand: 10 });
    const { batchUid } = await openBatch(db, context(), { productUid: "p1", qty: 3, batchNumber: "L1", expiryDate: "2024-04-01" });
    await updateBatch(db, context(), batchUid, { batchNumber: " L2 " });
    const events = (await snapshot(db)).outbox!.length;
    await updateBatch(db, context(), batchUid, { batchNumber: "L2", expiryDate: "2024-04-01" });
    expect((await snapshot(db)).outbox).toHaveLength(events);
    await expect(updateBatch(db, context(), batchUid, { expiryDate: "someday" })).rejects.toThrow("invalid_expiry");
    expect(await writeOffBatch(db, context(), batchUid, "expired")).toMatchObject({ qty_delta: -3, reason: "expiry", batch_uid: batchUid });
    expect(await batchesOf(db)).toEqual([["L2", "2024-04-01", 0]]);
    const before = await snapshot(db);
    await expect(writeOffBatch(db, context(), batchUid)).rejects.toThrow("nothing_to_write_off");
    await expect(writeOffBatch(db, context(), "nope")).rejects.toThrow("unknown_batch");
    expect(await snapshot(db)).toEqual(before);
  });
});
