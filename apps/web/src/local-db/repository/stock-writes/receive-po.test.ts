import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ReplicaDoors, replicaDoorsReady } from "../../../testing/replica-doors";
import { freshShopDatabase, insertRows } from "../../testing/shop-fixture";
import { context, expectEventsCarryRows, seedProduct, SHOP, snapshot } from "../../testing/stock-fixture";
import type { StatementDriver } from "../../statement-driver";
import { cancelPurchaseOrder, createPurchaseOrder, markOrdered } from "./purchase-orders";
import { ReceiveRefusedError } from "./purchasing-errors";
import { receivePo, type ReceiveEntry } from "./receive-po";
import { averageCost, baseUnitCost } from "./weighted-cost";

describe("weighted cost", () => {
  it.each([
    ["10 at 5.00 on hand, 10 in at 7.00", 10, 500, 10, 700, 600],
    ["nothing on hand", 0, 500, 10, 700, 700],
    ["less than nothing on hand", -3, 500, 10, 700, 700],
    ["no cost known", 10, 0, 10, 700, 700],
    ["nothing received", 10, 500, 0, 700, 500],
    ["a third at a rounding edge", 2, 100, 1, 101, 100],
  ])("%s", (_, onHand, cost, received, receivedCost, expected) => {
    expect(averageCost(onHand, cost, received, receivedCost)).toBe(expected);
  });

  it("takes a unit's cost down to its base unit", () => {
    expect(baseUnitCost(1200, 12)).toBe(100);
    expect(baseUnitCost(1000, 3)).toBe(333);
  });
});

describe.skipIf(!(await replicaDoorsReady()))("receiving a purchase order through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  async function orderOf(db: StatementDriver, qty = 10, unitCost = 700, unitUid: string | null = null) {
    const order = await createPurchaseOrder(db, context(), {
      supplierUid: "sup-1",
      status: "ordered",
      lines: [{ productUid: "p1", unitUid, qtyOrdered: qty, unitCost }],
    });
    const [line] = await db.all<{ uid: string }>(`SELECT "uid" FROM "purchase_order_items" WHERE "po_uid" = ?`, [order.uid]);
    return { ...order, lineUid: line!.uid };
  }

  it("receives into a batch, moves the cost to the weighted average and writes an event per row", async () => {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db, { onHand: 10, costPrice: 500 });
    const order = await orderOf(db);
    expect(order.orderNumber).toBe(`PO-${order.uid.slice(-8)}`);
    const before = await snapshot(db);
    const result = await receivePo(db, context(), order.uid, [
      { lineUid: order.lineUid, qty: 10, batch: { batchNumber: " L1 ", expiryDate: "2025-01-31" } },
    ], { supplierInvoiceNumber: "INV-9" });
    expect(result).toMatchObject({ complete: true, nextStatus: "received", movements: 1, costChanges: [{ productUid: "p1", previousCost: 500, newCost: 600 }] });
    expect(await db.get(`SELECT "cost_price" FROM "products" WHERE "uid" = 'p1'`)).toEqual({ cost_price: 600 });
    expect(await db.all(`SELECT "uid", "price_cost" FROM "product_units" ORDER BY "uid"`)).toEqual([
      { uid: "p1-base", price_cost: 600 },
      { uid: "p1-box", price_cost: 6000 },
    ]);
    const [batch] = await db.all(`SELECT "batch_number", "expiry_date", "source_receipt_item_uid" FROM "product_batches"`);
    expect(batch).toMatchObject({ batch_number: "L1", expiry_date: "2025-01-31" });
    expect(await db.all(`SELECT "qty_delta", "reason", "ref_type", "ref_uid" FROM "stock_movements" WHERE "reason" = 'purchase'`)).toEqual([
      { qty_delta: 10, reason: "purchase", ref_type: "purchase_receipt", ref_uid: result.receiptUid },
    ]);
    expect(await db.get(`SELECT "status", "received_at" FROM "purchase_orders"`)).toEqual({ status: "received", received_at: "2024-05-01T10:00:00.000Z" });
    await expectEventsCarryRows(db, before);
  });

  it.each<[string, number, number, number | null]>([
    ["a box of 12 at 12.00 costs 1.00 a piece, nothing on hand", 1, 1200, 100],
  ])("%s", async (_, qty, unitCost, expected) => {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db, { costPrice: 0 });
    const order = await orderOf(db, qty, unitCost, "p1-box");
    await receivePo(db, context(), order.uid, [{ lineUid: order.lineUid, qty }]);
    expect(await db.get(`SELECT "cost_price" FROM "products"`)).toEqual({ cost_price: expected });
    expect(await db.get(`SELECT "qty_delta" FROM "stock_movements"`)).toEqual({ qty_delta: 12 });
  });

  it("names a dated batch B and the day when only an expiry is given, and reuses it on the next delivery", async () => {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db);
    const order = await orderOf(db);
    for (const qty of [4, 6]) {
      await receivePo(db, context(), order.uid, [{ lineUid: order.lineUid, qty, batch: { expiryDate: "2025-02-28" } }]);
    }
    const day = new Date("2024-05-01T10:00:00.000Z");
    const digits = `${day.getFullYear()}${String(day.getMonth() + 1).padStart(2, "0")}${String(day.getDate()).padStart(2, "0")}`;
    expect(await db.all(`SELECT "batch_number", "expiry_date" FROM "product_batches"`)).toEqual([
      { batch_number: `B${digits}`, expiry_date: "2025-02-28" },
    ]);
  });

  it.each<[string, (lineUid: string) => ReceiveEntry[], string, number | undefined]>([
    ["more than is open", (l) => [{ lineUid: l, qty: 12 }], "OVER_RECEIPT", 6],
    ["an unknown line", () => [{ lineUid: "nope", qty: 1 }], "UNKNOWN_LINE", undefined],
    ["a negative quantity", (l) => [{ lineUid: l, qty: -1 }], "NEGATIVE_QTY", undefined],
    ["nothing but zeros", (l) => [{ lineUid: l, qty: 0.0001 }], "NOTHING_TO_RECEIVE", undefined],
    ["a fractional cost", (l) => [{ lineUid: l, qty: 1, unitCost: 1.5 }], "INVALID_COST", undefined],
    ["an expiry that is no date", (l) => [{ lineUid: l, qty: 1, batch: { batchNumber: "X", expiryDate: "2025-02-30" } }], "INVALID_BATCH", undefined],
    ["a batch number too long", (l) => [{ lineUid: l, qty: 1, batch: { batchNumber: "x".repeat(65) } }], "INVALID_BATCH", undefined],
    ["another product's batch", (l) => [{ lineUid: l, qty: 1, batch: { batchUid: "other-batch" } }], "INVALID_BATCH", undefined],
    ["a quantity that is no number", (l) => [{ lineUid: l, qty: Number.NaN }], "NEGATIVE_QTY", undefined],
  ])("refuses %s and stores nothing", async (_, entries, code, open) => {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db);
    await insertRows(db, SHOP, "product_batches", [{ uid: "other-batch", product_uid: "p2", batch_number: "Z" }]);
    const order = await orderOf(db);
    await receivePo(db, context(), order.uid, [{ lineUid: order.lineUid, qty: 4 }]);
    const before = await snapshot(db);
    const refusal = await receivePo(db, context(), order.uid, entries(order.lineUid)).catch((e: unknown) => e);
    expect(refusal).toBeInstanceOf(ReceiveRefusedError);
    expect(refusal).toMatchObject({ code, open });
    expect(await snapshot(db)).toEqual(before);
  });

  it("gives LINE_CHANGED to a delivery raced by another till's on the same line, and keeps nothing of it", async () => {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db);
    const order = await orderOf(db);
    let raced = false;
    // The other till's delivery lands between this one's reading of the order and its transaction.
    const racing: StatementDriver = {
      ...db,
      exec: (sql) => db.exec(sql),
      run: (sql, params) => db.run(sql, params),
      all: (sql, params) => db.all(sql, params),
      get: (sql, params) => db.get(sql, params),
      transaction: async (fn) => {
        if (!raced) {
          raced = true;
          await receivePo(db, context(), order.uid, [{ lineUid: order.lineUid, qty: 3 }]);
        }
        return db.transaction(fn);
      },
    };
    const before = await snapshot(db);
    await expect(receivePo(racing, context(), order.uid, [{ lineUid: order.lineUid, qty: 5 }])).rejects.toMatchObject({ code: "LINE_CHANGED" });
    expect(await db.all(`SELECT "qty_received" FROM "purchase_order_items"`)).toEqual([{ qty_received: 3 }]);
    expect((await db.all(`SELECT "uid" FROM "purchase_receipts"`)).length).toBe(before.purchase_receipts!.length + 1);
  });

  it("refuses an order of another branch with ORDER_OTHER_BRANCH", async () => {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db);
    const order = await orderOf(db);
    await db.run(`UPDATE "purchase_orders" SET "branch_uid" = 'branch-2'`);
    const before = await snapshot(db);
    await expect(receivePo(db, context(), order.uid, [{ lineUid: order.lineUid, qty: 1 }])).rejects.toMatchObject({ code: "ORDER_OTHER_BRANCH" });
    expect(await snapshot(db)).toEqual(before);
  });

  it("refuses a receipt after cancelling, and cancelling once goods came", async () => {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db);
    const received = await orderOf(db);
    await receivePo(db, context(), received.uid, [{ lineUid: received.lineUid, qty: 1 }]);
    await expect(cancelPurchaseOrder(db, context(), received.uid)).rejects.toMatchObject({ code: "HAS_RECEIPTS" });
    await expect(markOrdered(db, context(), received.uid)).rejects.toMatchObject({ code: "NOT_DRAFT" });
    const other = await orderOf(db);
    await cancelPurchaseOrder(db, context(), other.uid);
    await expect(receivePo(db, context(), other.uid, [{ lineUid: other.lineUid, qty: 1 }])).rejects.toMatchObject({ code: "ORDER_NOT_RECEIVABLE" });
  });

  it("leaves nothing when the database fails in the middle of a delivery", async () => {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db);
    const order = await orderOf(db);
    const before = await snapshot(db);
    replicas.intercept = (call) =>
      JSON.stringify(call.args ?? {}).includes("INSERT INTO \\\"stock_movements\\\"") ? new Error("disk full") : undefined;
    try {
      await expect(receivePo(db, context(), order.uid, [{ lineUid: order.lineUid, qty: 2 }])).rejects.toThrow();
    } finally {
      replicas.intercept = undefined;
    }
    expect(await snapshot(db)).toEqual(before);
  });
});
