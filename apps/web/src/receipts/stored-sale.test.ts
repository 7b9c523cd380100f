import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { readStoredSale } from "./stored-sale";

const SHOP = "shop-1";
const TAX = { ratePercent: 15, inclusive: true };

describe.skipIf(!(await replicaDoorsReady()))("a recorded sale read back for its receipt", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  async function sale(invoice: Record<string, unknown> = {}, item: Record<string, unknown> = {}) {
    const db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "staff_users", [{ uid: "st-1", name: "سارة" }]);
    await insertRows(db, SHOP, "invoices", [
      { uid: "inv-1", invoice_number: "INV-1", subtotal: 450, total: 450, discount_amount: 0, currency: "SAR", staff_uid: "st-1", sold_at: "2024-05-01T10:00:00.000Z", ...invoice },
    ]);
    await insertRows(db, SHOP, "invoice_items", [
      { uid: "it-1", invoice_uid: "inv-1", product_name: "ماء", unit_name: "علبة", qty: 2, unit_price: 225, cost_price: 100, discount: 0, total: 450, ...item },
    ]);
    await insertRows(db, SHOP, "invoice_payments", [{ uid: "pay-1", invoice_uid: "inv-1", method: "cash", amount: 1000 }]);
    return db;
  }

  it("gives the lines, tenders, change, cashier and branch as the sale had them", async () => {
    const stored = (await readStoredSale(await sale(), SHOP, "inv-1", "SAR", TAX))!;
    expect(stored).toMatchObject({ cashierName: "سارة", branchUid: SHOP, zatcaQr: null });
    expect(stored.record.lines.map((l) => [l.productName, l.qty, l.unitPrice.amount])).toEqual([["ماء", 2, 225]]);
    expect(stored.record.changeDue.amount).toBe(550);
    expect(stored.record.totals.grandTotal.amount).toBe(450);
    expect(await readStoredSale(await sale({ deleted_at: "2024-05-02T00:00:00.000Z" }), SHOP, "inv-1", "SAR", TAX)).toBeNull();
  });

  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ["a total that is no number", { total: "lots" }, {}],
    ["a fractional amount of money", { subtotal: 4.5 }, {}],
    ["a quantity that is no number", {}, { qty: "two" }],
  ])("refuses to print again a sale with %s", async (_, invoice, item) => {
    await expect(readStoredSale(await sale(invoice, item), SHOP, "inv-1", "SAR", TAX)).rejects.toThrow("cannot be printed again");
  });
});
