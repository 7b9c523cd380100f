import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import type { TaxRule } from "../sales/totals";
import { qrText } from "../zatca/tlv";
import { taxInForce } from "../sales/tax-history";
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
    const stored = (await readStoredSale(await sale(), SHOP, "inv-1", "SAR", () => TAX))!;
    expect(stored).toMatchObject({ cashierName: "سارة", branchUid: SHOP, zatcaQr: null });
    expect(stored.record.lines.map((l) => [l.productName, l.qty, l.unitPrice.amount])).toEqual([["ماء", 2, 225]]);
    expect(stored.record.changeDue.amount).toBe(550);
    expect(stored.record.totals.grandTotal.amount).toBe(450);
    expect(await readStoredSale(await sale({ deleted_at: "2024-05-02T00:00:00.000Z" }), SHOP, "inv-1", "SAR", () => TAX)).toBeNull();
  });

  // The shop has since moved from 15 % to 10 % (on 1 June, after the sale): the receipt prints what the sale was taxed by.
  const qr = (total: string, vat: string) => qrText([{ tag: 1, value: "متجر" }, { tag: 4, value: total }, { tag: 5, value: vat }]);
  it.each<[string, Record<string, unknown>, TaxRule, { tax: TaxRule; amount: number }]>([
    ["an exclusive sale's tax on the invoice", { tax_amount: 1500, total: 11500 }, { ratePercent: 10, inclusive: false }, { tax: { ratePercent: 15, inclusive: false }, amount: 1500 }],
    ["an inclusive sale's VAT in its QR", { zatca_qr: qr("115.00", "15.00"), total: 11500 }, { ratePercent: 10, inclusive: true }, { tax: { ratePercent: 15, inclusive: true }, amount: 1500 }],
    ["a rate that is no whole or half percent", { tax_amount: 1234, total: 11234 }, { ratePercent: 10, inclusive: false }, { tax: { ratePercent: 12.34, inclusive: false }, amount: 1234 }],
    ["an inclusive sale without a QR, at the rate when it was sold", { total: 11500 }, { ratePercent: 10, inclusive: true }, { tax: { ratePercent: 15, inclusive: true }, amount: 1500 }],
    ["an inclusive sale without a QR made after the change, at today's rate", { total: 11500, sold_at: "2024-06-02T10:00:00.000Z" }, { ratePercent: 10, inclusive: true }, { tax: { ratePercent: 10, inclusive: true }, amount: 1045 }],
    ["a QR that cannot be read, at the rate when it was sold", { zatca_qr: "%%%not base64", total: 11500 }, { ratePercent: 10, inclusive: true }, { tax: { ratePercent: 15, inclusive: true }, amount: 1500 }],
    ["a QR of another total, at the rate when it was sold", { zatca_qr: qr("999.00", "15.00"), total: 11500 }, { ratePercent: 10, inclusive: true }, { tax: { ratePercent: 15, inclusive: true }, amount: 1500 }],
  ])("prints %s", async (_, invoice, today, expected) => {
    const history = [{ until: "2024-06-01T00:00:00.000Z", ratePercent: 15, inclusive: true }];
    const stored = (await readStoredSale(await sale({ subtotal: 10000, ...invoice }, { total: 10000 }), SHOP, "inv-1", "SAR", (at) => taxInForce(history, today, at)))!;
    expect({ tax: stored.tax, amount: stored.record.totals.taxAmount.amount }).toEqual(expected);
  });

  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ["a total that is no number", { total: "lots" }, {}],
    ["a fractional amount of money", { subtotal: 4.5 }, {}],
    ["a quantity that is no number", {}, { qty: "two" }],
  ])("refuses to print again a sale with %s", async (_, invoice, item) => {
    await expect(readStoredSale(await sale(invoice, item), SHOP, "inv-1", "SAR", () => TAX)).rejects.toThrow("cannot be printed again");
  });
});
