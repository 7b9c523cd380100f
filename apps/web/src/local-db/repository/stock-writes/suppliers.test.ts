import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ReplicaDoors, replicaDoorsReady } from "../../../testing/replica-doors";
import type { StatementDriver } from "../../statement-driver";
import { freshShopDatabase, insertRows } from "../../testing/shop-fixture";
import { context, expectEventsCarryRows, seedProduct, SHOP, snapshot } from "../../testing/stock-fixture";
import { createPurchaseOrder } from "./purchase-orders";
import { receivePo } from "./receive-po";
import { listReturnableLines, postSupplierReturn } from "./supplier-returns";
import { archiveSupplier, getSupplier, listSuppliers, recordSupplierPayment, saveSupplier } from "./suppliers";

const SAR = (amount: number) => ({ amount, currency: "SAR" as const });

describe.skipIf(!(await replicaDoorsReady()))("suppliers, payments and returns through the real doors", () => {
  let replicas: ReplicaDoors;
  let freshDb: StatementDriver;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  /** A supplier who delivered qty of p1 at unitCost into batch "L1"; answers the supplier and the receipt item. */
  async function delivered(db: StatementDriver, qty: number, unitCost: number, opening = 0) {
    await seedProduct(db);
    const supplierUid = await saveSupplier(db, context(), { name: "  Dairy Co ", phone: " ", openingBalance: opening });
    const order = await createPurchaseOrder(db, context(), {
      supplierUid,
      status: "ordered",
      lines: [{ productUid: "p1", unitUid: null, qtyOrdered: qty, unitCost }],
    });
    const [line] = await db.all<{ uid: string }>(`SELECT "uid" FROM "purchase_order_items" WHERE "po_uid" = ?`, [order.uid]);
    await receivePo(db, context(), order.uid, [{ lineUid: line!.uid, qty, batch: { batchNumber: "L1", expiryDate: "2025-01-31" } }]);
    const [item] = await listReturnableLines(db, SHOP, supplierUid);
    return { supplierUid, orderUid: order.uid, item: item! };
  }

  it("owes the opening balance and the receipts less the returns and the payments", async () => {
    const db = await freshShopDatabase(replicas);
    const { supplierUid, item } = await delivered(db, 30, 1000, 10000);
    await postSupplierReturn(db, context(), { supplierUid, entries: [{ receiptItemUid: item.receipt_item_uid, qty: 2 }] });
    const payment = await recordSupplierPayment(db, context(), { supplierUid, supplierName: "Dairy Co", amount: SAR(20000), method: "cash", shiftUid: "shift-1" });
    expect(payment.voucherNumber).toBe(`PAY-${payment.voucherUid.slice(-8)}`);
    expect((await getSupplier(db, SHOP, supplierUid))?.balance).toEqual({ opening: 10000, received: 30000, returned: 2000, paid: 20000, balance: 18000 });
    const [listed] = await listSuppliers(db, SHOP, { onlyOwed: true });
    expect(listed).toMatchObject({ uid: supplierUid, name: "Dairy Co", phone: null, balance: 18000, orderCount: 1 });
    expect(await db.all(`SELECT "voucher_number", "type", "category", "shift_uid" FROM "vouchers" ORDER BY "type"`)).toEqual([
      { voucher_number: `PAY-${payment.voucherUid.slice(-8)}`, type: "payment", category: "supplier_payment", shift_uid: "shift-1" },
      { voucher_number: expect.stringMatching(/^OPB-/), type: "receipt", category: "supplier_opening", shift_uid: null },
    ]);
  });

  it("counts goods recorded on a line without a receipt item at the line's cost", async () => {
    const db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "suppliers", [{ uid: "old", name: "Old supplier" }]);
    await insertRows(db, SHOP, "purchase_orders", [{ uid: "po-old", supplier_uid: "old", status: "received", currency: "SAR" }]);
    await insertRows(db, SHOP, "purchase_order_items", [{ uid: "li-old", po_uid: "po-old", product_uid: "p1", qty_ordered: 4, qty_received: 2.5, unit_cost: 333 }]);
    expect((await getSupplier(db, SHOP, "old"))?.balance.received).toBe(833);
  });

  it("takes a return out of the batch the goods came in, and the rest from stock without batch", async () => {
    const db = await freshShopDatabase(replicas);
    const { supplierUid, item } = await delivered(db, 10, 700);
    expect(item.batch_uid).not.toBeNull();
    await insertRows(db, SHOP, "stock_movements", [{ uid: "sold", product_uid: "p1", qty_delta: -8, reason: "sale", batch_uid: item.batch_uid }]);
    const before = await snapshot(db);
    const result = await postSupplierReturn(db, context(), { supplierUid, entries: [{ receiptItemUid: item.receipt_item_uid, qty: 5 }], reason: " damaged " });
    expect(result).toMatchObject({ movements: 2, total: 3500 });
    expect(await db.all(`SELECT "qty_delta", "batch_uid", "reason" FROM "stock_movements" WHERE "ref_uid" = ? ORDER BY "qty_delta"`, [result.returnUid])).toEqual([
      { qty_delta: -3, batch_uid: null, reason: "supplier_return" },
      { qty_delta: -2, batch_uid: item.batch_uid, reason: "supplier_return" },
    ]);
    expect(await db.get(`SELECT "receipt_uid", "reason", "total" FROM "supplier_returns"`)).toEqual({ receipt_uid: item.receipt_uid, reason: "damaged", total: 3500 });
    await expectEventsCarryRows(db, before);
  });

  it.each<[string, (item: string) => { receiptItemUid: string; qty: number }[], string, number | undefined]>([
    ["more than received less returned", (i) => [{ receiptItemUid: i, qty: 9 }], "OVER_RETURN", 7],
    ["nothing", () => [], "NOTHING_TO_RETURN", undefined],
    ["an unknown line", () => [{ receiptItemUid: "nope", qty: 1 }], "UNKNOWN_LINE", undefined],
    ["one line twice", (i) => [{ receiptItemUid: i, qty: 1 }, { receiptItemUid: i, qty: 1 }], "DUPLICATE_LINE", undefined],
    ["a quantity rounding to nothing", (i) => [{ receiptItemUid: i, qty: 0.0004 }], "NOT_POSITIVE_QTY", undefined],
    ["an infinite quantity", (i) => [{ receiptItemUid: i, qty: Number.POSITIVE_INFINITY }], "NOT_POSITIVE_QTY", undefined],
  ])("refuses returning %s and writes nothing", async (_, entries, code, left) => {
    const db = await freshShopDatabase(replicas);
    const { supplierUid, item } = await delivered(db, 10, 700);
    await postSupplierReturn(db, context(), { supplierUid, entries: [{ receiptItemUid: item.receipt_item_uid, qty: 3 }] });
    const before = await snapshot(db);
    await expect(postSupplierReturn(db, context(), { supplierUid, entries: entries(item.receipt_item_uid) })).rejects.toMatchObject({ code, left });
    expect(await snapshot(db)).toEqual(before);
  });

  it("refuses to archive a supplier with orders or vouchers, and archives one without", async () => {
    const db = await freshShopDatabase(replicas);
    const { supplierUid } = await delivered(db, 1, 100);
    const paidOnly = await saveSupplier(db, context(), { name: "Paid", openingBalance: 500 });
    const plain = await saveSupplier(db, context(), { name: "Plain" });
    await expect(archiveSupplier(db, context(), supplierUid)).rejects.toMatchObject({ reason: "hasOrders" });
    await expect(archiveSupplier(db, context(), paidOnly)).rejects.toMatchObject({ reason: "hasVouchers" });
    await archiveSupplier(db, context(), plain);
    expect((await listSuppliers(db, SHOP, { includeInactive: true })).map((s) => s.name)).toEqual(["Dairy Co", "Paid"]);
  });

  it.each([
    ["a blank name", () => saveSupplier(freshDb, context(), { name: "  " }), "NAME_REQUIRED"],
    ["a payment of 0", () => recordSupplierPayment(freshDb, context(), { supplierUid: "s", supplierName: "s", amount: SAR(0), method: "cash" }), "NOT_POSITIVE"],
    ["a payment in another currency", () => recordSupplierPayment(freshDb, context(), { supplierUid: "s", supplierName: "s", amount: { amount: 5, currency: "EGP" }, method: "cash" }), "CURRENCY_MISMATCH"],
  ] as const)("refuses %s", async (_, act, code) => {
    freshDb = await freshShopDatabase(replicas);
    await expect(act()).rejects.toMatchObject({ code });
    expect(await snapshot(freshDb)).toMatchObject({ suppliers: [], vouchers: [], outbox: [] });
  });
});
