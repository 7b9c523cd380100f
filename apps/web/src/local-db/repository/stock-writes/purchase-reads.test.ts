import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ReplicaDoors, replicaDoorsReady } from "../../../testing/replica-doors";
import { freshShopDatabase, insertRows } from "../../testing/shop-fixture";
import { context, seedProduct, SHOP } from "../../testing/stock-fixture";
import { getPurchaseOrder, getSupplierPriceHistory, listPurchaseOrders, listReceipts, searchPurchasableProducts, supplierLedger } from "./purchase-reads";
import { createPurchaseOrder } from "./purchase-orders";
import { receivePo } from "./receive-po";
import { postSupplierReturn, listReturnableLines } from "./supplier-returns";
import { recordSupplierPayment, saveSupplier } from "./suppliers";

describe.skipIf(!(await replicaDoorsReady()))("purchasing reads through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  it("finds products to order by a literal part of the name, SKU, barcode or a unit's barcode", async () => {
    const db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "products", [
      { uid: "a", name_ar: "خصم 50% عصير", sku: "J-1" },
      { uid: "b", name_ar: "500 مل ماء", sku: "W_1", barcode: "6280000000001" },
      { uid: "c", name_ar: "مخفي 50%", is_active: 0 },
    ]);
    await insertRows(db, SHOP, "product_units", [
      { uid: "b-box", product_uid: "b", unit_name: "box", conversion_factor: 6, barcode: "6280000000099" },
      { uid: "b-base", product_uid: "b", unit_name: "piece", conversion_factor: 1, is_base_unit: 1 },
    ]);
    const names = async (text: string) => (await searchPurchasableProducts(db, SHOP, text)).map((p) => p.uid);
    expect(await names("50%")).toEqual(["a"]);
    expect(await names("W_")).toEqual(["b"]);
    expect(await names("_")).toEqual(["b"]);
    expect(await names("6280000000099")).toEqual(["b"]);
    expect((await searchPurchasableProducts(db, SHOP, "6280000000001"))[0]!.units.map((u) => u.uid)).toEqual(["b-base", "b-box"]);
  });

  it("says how many orders and deliveries match beyond the page read, counting after the state filter", async () => {
    const db = await freshShopDatabase(replicas);
    const day = (n: number) => `2024-05-0${n}T10:00:00.000Z`;
    await insertRows(db, SHOP, "purchase_orders", [
      { uid: "o1", order_number: "PO-1", order_date: day(1), currency: "SAR" },
      { uid: "o2", order_number: "PO-2", order_date: day(2), currency: "SAR", status: "canceled" },
      { uid: "o3", order_number: "PO-3", order_date: day(3), currency: "SAR" },
      { uid: "o4", order_number: "PO-4", order_date: day(4), currency: "SAR" },
    ]);
    await insertRows(db, SHOP, "purchase_receipts", [1, 2, 3].map((n) => ({ uid: `r${n}`, purchase_order_uid: "o1", received_at: day(n) })));
    const drafts = await listPurchaseOrders(db, SHOP, { state: "draft", limit: 2 });
    expect([drafts.orders.map((o) => o.uid), drafts.total]).toEqual([["o4", "o3"], 3]);
    const receipts = await listReceipts(db, SHOP, { limit: 1 });
    expect([receipts.rows.map((r) => r.uid), receipts.total]).toEqual([["r3"], 3]);
  });

  it("lists orders with their state, deliveries, the price history and the ledger newest first", async () => {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db);
    const times = ["09:00", "09:10", "09:20", "09:30", "09:40"].map((t) => context({ now: () => new Date(`2024-05-01T${t}:00.000Z`) }));
    const supplierUid = await saveSupplier(db, times[0]!, { name: "Dairy Co", openingBalance: 1000 });
    const order = await createPurchaseOrder(db, times[0]!, { supplierUid, status: "draft", lines: [{ productUid: "p1", unitUid: "p1-box", qtyOrdered: 2, unitCost: 1200 }] });
    const [line] = (await getPurchaseOrder(db, SHOP, order.uid))!.lines;
    expect(line).toMatchObject({ conversion_factor: 12, total: 2400, unit_name: "box" });
    await receivePo(db, times[1]!, order.uid, [{ lineUid: line!.uid, qty: 1 }], { supplierInvoiceNumber: "INV-7" });
    expect(await listPurchaseOrders(db, SHOP, { state: "partially_received" })).toMatchObject({ orders: [{ uid: order.uid, supplier_name: "Dairy Co" }], total: 1 });
    expect(await listReceipts(db, SHOP, { search: "INV-7" })).toMatchObject({ rows: [{ order_number: order.orderNumber, total: 1200 }], total: 1 });
    expect(await getSupplierPriceHistory(db, SHOP, supplierUid)).toMatchObject([{ product_uid: "p1", unit_cost: 1200, base_unit_cost: 100 }]);
    await recordSupplierPayment(db, times[2]!, { supplierUid, supplierName: "Dairy Co", amount: { amount: 500, currency: "SAR" }, method: "cash" });
    const [item] = await listReturnableLines(db, SHOP, supplierUid);
    await postSupplierReturn(db, times[3]!, { supplierUid, entries: [{ receiptItemUid: item!.receipt_item_uid, qty: 0.5 }] });
    expect((await supplierLedger(db, SHOP, supplierUid)).map((e) => [e.kind, e.amount])).toEqual([
      ["return", -600],
      ["payment", -500],
      ["receipt", 1200],
      ["opening", 1000],
    ]);
  });
});
