import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freshShopDatabase, insertRows } from "../../local-db/testing/shop-fixture";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { invoiceDetail, recentInvoices } from "./invoice-reads";

const SHOP = "shop-1";

describe.skipIf(!(await replicaDoorsReady()))("finding invoices through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  it.each<[string, { text?: string; from?: string; to?: string }, string[]]>([
    ["everything, newest first", {}, ["C", "B", "A"]],
    ["a part of the number", { text: "0002" }, ["B"]],
    ["the customer's phone on the invoice", { text: "0550" }, ["A"]],
    ["the customer's name in their record", { text: "نورة" }, ["C"]],
    ["the cashier's name", { text: "كاشير" }, ["B"]],
    ["a period of days", { from: "2024-05-02", to: "2024-05-02" }, ["B"]],
    ["a wildcard taken literally", { text: "%" }, []],
  ])("by %s", async (_, search, numbers) => {
    const db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "staff_users", [{ uid: "st", name: "كاشير" }]);
    await insertRows(db, SHOP, "pos_customers", [{ uid: "cu", name: "نورة", phone: "0560" }]);
    await insertRows(db, SHOP, "invoices", [
      { uid: "A", invoice_number: "T-0001", currency: "SAR", sold_at: "2024-05-01T10:00:00Z", customer_phone: "0550" },
      { uid: "B", invoice_number: "T-0002", currency: "SAR", sold_at: "2024-05-02T10:00:00Z", staff_uid: "st", zatca_status: "reported" },
      { uid: "C", invoice_number: "T-0003", currency: "SAR", sold_at: "2024-05-03T10:00:00Z", customer_uid: "cu" },
      { uid: "D", invoice_number: "T-0004", currency: "SAR", sold_at: "2024-05-03T11:00:00Z", deleted_at: "2024-05-03T12:00:00Z" },
    ]);
    const found = await recentInvoices(db, SHOP, { text: "", from: "", to: "", ...search });
    expect(found.invoices.map((invoice) => invoice.uid)).toEqual(numbers);
    expect(found.total).toBe(numbers.length);
  });

  it("takes a period as the shop's own days, from its first minute to its last", async () => {
    const db = await freshShopDatabase(replicas);
    const local = (day: number, hour: number, minute: number) => new Date(2024, 4, day, hour, minute).toISOString();
    await insertRows(db, SHOP, "invoices", [
      { uid: "late-1", invoice_number: "T-0001", currency: "SAR", sold_at: local(1, 23, 59) },
      { uid: "early-2", invoice_number: "T-0002", currency: "SAR", sold_at: local(2, 0, 30) },
      { uid: "late-2", invoice_number: "T-0003", currency: "SAR", sold_at: local(2, 23, 30) },
      { uid: "early-3", invoice_number: "T-0004", currency: "SAR", sold_at: local(3, 0, 0) },
    ]);
    const found = async (from: string, to: string) => (await recentInvoices(db, SHOP, { text: "", from, to })).invoices.map((i) => i.uid);
    expect(await found("2024-05-02", "2024-05-02")).toEqual(["late-2", "early-2"]);
    expect(await found("2024-05-02", "")).toEqual(["early-3", "late-2", "early-2"]);
    expect(await found("", "2024-05-01")).toEqual(["late-1"]);
    // A bound that is no calendar day bounds nothing rather than failing the search.
    expect(await found("2024-02-30", "x".repeat(10_000))).toHaveLength(4);
  });

  it("carries the e-invoice status", async () => {
    const db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "invoices", [{ uid: "B", invoice_number: "T-0002", currency: "SAR", sold_at: "2024-05-02T10:00:00Z", zatca_status: "reported" }]);
    expect((await recentInvoices(db, SHOP)).invoices).toMatchObject([{ uid: "B", eInvoiceStatus: "reported" }]);
  });

  it("says how many invoices a period holds when a page shows fewer", async () => {
    const db = await freshShopDatabase(replicas);
    const local = (day: number, hour: number) => new Date(2024, 4, day, hour, 30).toISOString();
    await insertRows(db, SHOP, "invoices", [
      { uid: "A", invoice_number: "T-0001", currency: "SAR", sold_at: local(1, 23) },
      { uid: "B", invoice_number: "T-0002", currency: "SAR", sold_at: local(2, 0) },
      { uid: "C", invoice_number: "T-0003", currency: "SAR", sold_at: local(2, 12) },
      { uid: "D", invoice_number: "T-0004", currency: "SAR", sold_at: local(2, 23) },
      { uid: "E", invoice_number: "T-0005", currency: "SAR", sold_at: local(3, 0) },
    ]);
    const page = await recentInvoices(db, SHOP, { text: "", from: "2024-05-02", to: "2024-05-02" }, 2);
    expect(page).toEqual({ invoices: [expect.objectContaining({ uid: "D" }), expect.objectContaining({ uid: "C" })], total: 3 });
  });

  it("gives one sale as a cashier answers for it: status, who, sums, change and its returns", async () => {
    const db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "staff_users", [{ uid: "st", name: "كاشير" }]);
    await insertRows(db, SHOP, "pos_customers", [{ uid: "cu", name: "نورة" }]);
    await insertRows(db, SHOP, "invoices", [
      { uid: "A", invoice_number: "T-0001", currency: "SAR", sold_at: "2024-05-01T10:00:00Z", status: "partially_returned", customer_uid: "cu",
        staff_uid: "st", subtotal: 4000, discount_amount: 130, tax_amount: 580, total: 4450 },
    ]);
    await insertRows(db, SHOP, "invoice_payments", [{ uid: "p1", invoice_uid: "A", method: "cash", amount: 5000 }]);
    await insertRows(db, SHOP, "returns", [
      { uid: "r1", invoice_uid: "A", return_number: "R-0001", currency: "SAR", total: 1000, refund_method: "cash", created_at: "2024-05-02T09:00:00Z" },
      { uid: "r2", invoice_uid: "A", return_number: "R-0002", currency: "SAR", total: 500, deleted_at: "2024-05-02T10:00:00Z" },
    ]);
    expect(await invoiceDetail(db, SHOP, "A")).toMatchObject({
      status: "partially_returned", customer: "نورة", cashier: "كاشير", subtotalMinor: 4000, discountMinor: 130, taxMinor: 580,
      totalMinor: 4450, changeMinor: 550, payments: [{ method: "cash", amountMinor: 5000 }],
      returns: [{ number: "R-0001", totalMinor: 1000, refundMethod: "cash" }],
    });
    expect(await invoiceDetail(db, SHOP, "missing")).toBeNull();
  });
});
