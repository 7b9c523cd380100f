import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { periodOfDays } from "../../reports/period";
import { createReportsController } from "../../reports/reports-controller";
import { findCustomers } from "../../screens/sales/customer-search";
import { staffRights } from "../../staff/rights";
import { postReturn } from "../../sales/returns/post-return";
import { settleTenders } from "../../sales/settlement";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { cashSale, SAR, saleLine } from "../testing/sale-fixture";
import { freshShopDatabase, insertRows } from "../testing/shop-fixture";
import { expectAtomicWrite, expectNewestEventsCarryRows } from "../testing/store-fixture";
import type { StatementDriver } from "../statement-driver";
import { customerFigures, listCustomers, recordCustomerPayment, saveCustomer, type CustomerDraft } from "./customers";
import { createShopRepository } from "./shop-repository";

const SHOP = "shop-1";
const context = { tenantId: SHOP, deviceId: "till-1", staffUid: "st-1", now: () => new Date("2024-05-02T09:00:00.000Z") };
const customer = (more: Partial<CustomerDraft> = {}): CustomerDraft => ({
  name: "سالم",
  phone: "0550000001",
  email: null,
  address: null,
  creditLimit: 10_000,
  notes: null,
  isActive: true,
  ...more,
});

describe.skipIf(!(await replicaDoorsReady()))("customers through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  async function shop(): Promise<StatementDriver> {
    const db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "products", [{ uid: "p", name_ar: "p" }]);
    await insertRows(db, SHOP, "product_units", [{ uid: "p1", product_uid: "p", unit_name: "piece", conversion_factor: 1 }]);
    return db;
  }
  const owed = async (db: StatementDriver, uid: string) => (await customerFigures(db, SHOP, [uid])).get(uid)?.owed;

  it("owes 120.00 deferred, 70.00 after paying 50.00, 50.00 after a credit refund of 20.00; the till refuses past the limit", async () => {
    const db = await shop();
    const saved = await saveCustomer(db, context, customer());
    if (!saved.ok) throw new Error(saved.refusal);
    const sale = await createShopRepository(db, { tenantId: SHOP, deviceId: "till-1" }).recordSale(
      cashSale([saleLine({ productUid: "p", unitUid: "p1", qty: 6, unitPrice: 2000 })], {
        customerUid: saved.uid,
        payments: [{ method: "deferred", amount: SAR(12_000) }],
      }),
    );
    expect(await owed(db, saved.uid)).toBe(12_000);

    const paid = await recordCustomerPayment(db, context, { customerUid: saved.uid, amount: SAR(5000), paymentMethod: "cash", shiftUid: "sh-1" });
    if (!paid.ok) throw new Error(paid.refusal);
    expect(paid.voucherNumber).toBe(`RCV-${paid.uid.slice(-8)}`);
    expect(await db.get(`SELECT * FROM "vouchers"`)).toMatchObject({
      type: "receipt", category: "customer_payment", party_type: "customer", party_uid: saved.uid, party_name: "سالم",
      amount: 5000, shift_uid: "sh-1", staff_uid: "st-1", branch_uid: SHOP,
    });
    expect(await owed(db, saved.uid)).toBe(7000);

    const [item] = await db.all<{ uid: string }>(`SELECT "uid" FROM "invoice_items" WHERE "invoice_uid" = ?`, [sale.invoiceUid]);
    await postReturn(db, { tenantId: SHOP, deviceId: "till-1", now: context.now }, {
      invoiceUid: sale.invoiceUid,
      lines: [{ invoiceItemUid: item!.uid, qty: 1, restock: false }],
      reason: "defective",
      refundMethod: "credit",
      taxAt: () => ({ ratePercent: 0, inclusive: true }),
    });
    expect(await customerFigures(db, SHOP, [saved.uid])).toEqual(new Map([[saved.uid, { owed: 5000, storeCredit: 0, points: 0 }]]));

    // The till reads the same figure: 100.00 of credit, 50.00 owed, a deferred sale of 60.00 is refused.
    const [atTill] = await findCustomers(db, SHOP, "0550");
    expect(atTill).toMatchObject({ uid: saved.uid, balance: 5000, creditLimit: 10_000 });
    const settle = (amount: number) =>
      settleTenders({
        total: SAR(amount),
        tenders: [{ method: "deferred", amount: SAR(amount) }],
        customer: { creditLimit: SAR(atTill!.creditLimit), balance: SAR(atTill!.balance) },
      });
    expect(settle(6000).errors).toEqual(["CREDIT_LIMIT_EXCEEDED"]);
    expect(settle(5000).ok).toBe(true);
  });

  it("counts a deferred invoice the cloud voided nowhere: the customers screen, the till's credit check, the debt report and zakat", async () => {
    const db = await shop();
    await insertRows(db, SHOP, "pos_customers", [{ uid: "c", phone: "0551", credit_limit: 10_000 }]);
    const sold = { currency: "SAR", customer_uid: "c", sold_at: "2024-05-01T09:00:00.000Z" };
    await insertRows(db, SHOP, "invoices", [
      { uid: "kept", invoice_number: "N1", total: 3000, ...sold },
      { uid: "void", invoice_number: "N2", total: 8000, status: "voided", ...sold },
    ]);
    await insertRows(db, SHOP, "invoice_payments", [
      { uid: "p1", invoice_uid: "kept", method: "deferred", amount: 3000 },
      { uid: "p2", invoice_uid: "void", method: "deferred", amount: 8000 },
    ]);
    expect(await owed(db, "c")).toBe(3000);
    expect(await findCustomers(db, SHOP, "0551")).toMatchObject([{ uid: "c", balance: 3000 }]);
    const reports = createReportsController({
      db, tenantId: SHOP, tax: { ratePercent: 15, inclusive: true }, currency: "SAR", rights: staffRights(null),
      viewer: { staffUid: null, deviceId: "till-1", now: () => new Date(2024, 4, 2), newUid: () => "v" },
    });
    const day = periodOfDays("2024-05-02", "2024-05-02")!;
    expect(await reports.load("debt", day, null)).toMatchObject({ figures: { customers: [{ uid: "c", amount: 3000 }], customersTotal: 3000 } });
    expect(await reports.load("zakat", day, null)).toMatchObject({ figures: { customerDebts: 3000 } });
  });

  it("counts store credit and points from their ledgers, and payments only of this customer", async () => {
    const db = await shop();
    await insertRows(db, SHOP, "pos_customers", [{ uid: "a", phone: "1", balance: 99_999 }, { uid: "b", phone: "2" }]);
    await insertRows(db, SHOP, "stored_value_ledger", [
      { uid: "s1", holder_kind: "customer", holder_uid: "a", amount_delta: 700, currency: "SAR", reason: "refund_credit" },
      { uid: "s2", holder_kind: "customer", holder_uid: "a", amount_delta: -200, currency: "SAR", reason: "sale" },
      { uid: "s3", holder_kind: "gift_card", holder_uid: "a", amount_delta: 5000, currency: "SAR", reason: "issue" },
    ]);
    await insertRows(db, SHOP, "loyalty_transactions", [
      { uid: "l1", customer_uid: "a", points_delta: 30, reason: "earn" },
      { uid: "l2", customer_uid: "a", points_delta: -10, reason: "burn" },
    ]);
    await insertRows(db, SHOP, "vouchers", [
      { uid: "v1", voucher_number: "RCV-1", type: "receipt", amount: 300, currency: "SAR", category: "customer_payment", party_type: "customer", party_uid: "b" },
      { uid: "v2", voucher_number: "RCV-2", type: "receipt", amount: 300, currency: "SAR", category: "customer_payment", party_type: "customer", party_uid: "b", deleted_at: "2024-05-01" },
    ]);
    expect(await customerFigures(db, SHOP, ["a", "b", "nosuch"])).toEqual(
      new Map([
        ["a", { owed: 0, storeCredit: 500, points: 20 }],
        ["b", { owed: -300, storeCredit: 0, points: 0 }],
        ["nosuch", { owed: 0, storeCredit: 0, points: 0 }],
      ]),
    );
  });

  it("leaves out a customer whose ledger holds a value that is no whole number", async () => {
    const db = await shop();
    await insertRows(db, SHOP, "stored_value_ledger", [
      { uid: "s1", holder_kind: "customer", holder_uid: "a", amount_delta: 2.5, currency: "SAR", reason: "x" },
    ]);
    expect(await customerFigures(db, SHOP, ["a", "b"])).toEqual(new Map([["b", { owed: 0, storeCredit: 0, points: 0 }]]));
  });

  it("saves and edits a customer with the staff stamp, never touching the stored balance; the phone is required", async () => {
    const db = await shop();
    const saved = await saveCustomer(db, context, customer({ name: "  سالم  ", notes: " vip " }));
    if (!saved.ok) throw new Error(saved.refusal);
    await db.run(`UPDATE "pos_customers" SET "balance" = 4242`);
    const edited = await saveCustomer(db, { ...context, staffUid: "st-2" }, customer({ uid: saved.uid, creditLimit: 0, isActive: false }));
    expect(edited).toEqual({ ok: true, uid: saved.uid });
    expect((await listCustomers(db, SHOP, "0550")).rows).toMatchObject([
      { uid: saved.uid, name: "سالم", balance: 4242, credit_limit: 0, is_active: 0, updated_by_staff_uid: "st-2", notes: null },
    ]);
    await expectNewestEventsCarryRows(db, ["pos_customers"]);
    for (const [draft, refusal] of [
      [customer({ phone: "  " }), "PHONE_REQUIRED"],
      [customer({ creditLimit: -1 }), "INVALID"],
      [customer({ name: "x".repeat(501) }), "INVALID"],
      [customer({ uid: "nosuch" }), "NOT_FOUND"],
    ] as const) {
      expect(await saveCustomer(db, context, draft)).toEqual({ ok: false, refusal });
    }
    expect(await recordCustomerPayment(db, context, { customerUid: saved.uid, amount: SAR(0), paymentMethod: "cash", shiftUid: null })).toEqual({
      ok: false,
      refusal: "AMOUNT_INVALID",
    });
  });

  it("finds customers by a name holding a LIKE wildcard literally", async () => {
    const db = await shop();
    await insertRows(db, SHOP, "pos_customers", [{ uid: "a", name: "100% cotton", phone: "1" }, { uid: "b", name: "1000", phone: "2" }]);
    expect((await listCustomers(db, SHOP, "100%")).rows.map((row) => row.uid)).toEqual(["a"]);
  });

  it("reads a page of customers and says how many the whole search finds", async () => {
    const db = await shop();
    await insertRows(db, SHOP, "pos_customers", Array.from({ length: 7 }, (_, i) => ({ uid: `c${i}`, name: `Nour ${i}`, phone: `05${i}` })));
    await insertRows(db, SHOP, "pos_customers", [{ uid: "gone", name: "Nour gone", phone: "09", deleted_at: "2024-01-01T00:00:00Z" }]);
    expect(await listCustomers(db, SHOP, "Nour", 3)).toMatchObject({ rows: [{ uid: "c0" }, { uid: "c1" }, { uid: "c2" }], total: 7 });
    expect((await listCustomers(db, SHOP, "nobody", 3))).toEqual({ rows: [], total: 0 });
    expect((await listCustomers(db, SHOP, "", 100)).rows[0]).not.toHaveProperty("list_total");
  });

  it("leaves no row and no event when any statement of a payment fails", async () => {
    const seeded = async () => {
      const db = await shop();
      await insertRows(db, SHOP, "pos_customers", [{ uid: "a", phone: "1" }]);
      return db;
    };
    await expectAtomicWrite(replicas, seeded, ["vouchers", "pos_customers"], (db) =>
      recordCustomerPayment(db, context, { customerUid: "a", amount: SAR(100), paymentMethod: "card", shiftUid: "sh" }),
    );
  }, 60_000);
});
