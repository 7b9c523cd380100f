import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ApiHttpError, ApiNetworkError } from "../cloud/errors";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import type { StatementDriver } from "../local-db/statement-driver";
import { staffRights } from "../staff/rights";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { zakatDue } from "./holdings-figures";
import { periodOfDays } from "./period";
import { createReportsController, type ReportsContext } from "./reports-controller";

const TENANT = "shop-1";
const NOW = new Date(2024, 4, 1, 18);
const VIEWER = { staffUid: null, deviceId: "till-1", now: () => NOW, newUid: () => "v" };
const DAY = periodOfDays("2024-05-01", "2024-05-01")!;
const SOLD = new Date(2024, 4, 1, 12).toISOString();
const OTHER_DAY = new Date(2024, 4, 2, 12).toISOString();
const OWNER = staffRights(null);

function reportsOver(db: StatementDriver, more: Partial<ReportsContext> = {}) {
  return createReportsController({ db, tenantId: TENANT, tax: { ratePercent: 15, inclusive: true }, currency: "SAR", viewer: VIEWER, rights: OWNER, ...more });
}

// Water: 10 received in batch B1 (expiring within the month), 3 sold, 100 more at branch b2; rice: 2.5, below its minimum of 10.
async function stockedShop(replicas: ReplicaDoors): Promise<StatementDriver> {
  const db = await freshShopDatabase(replicas);
  await insertRows(db, TENANT, "products", [
    { uid: "P1", name_ar: "ماء", name_en: "Water", cost_price: 150, min_stock: 5 },
    { uid: "P2", name_ar: "رز", name_en: "Rice", cost_price: 1234, min_stock: 10 },
    { uid: "P3", name_ar: "شاي", cost_price: 999 },
  ]);
  await insertRows(db, TENANT, "product_batches", [
    { uid: "B1", product_uid: "P1", batch_number: "L-1", expiry_date: "2024-05-20", received_at: SOLD },
    { uid: "B2", product_uid: "P2", batch_number: "L-2", expiry_date: "2024-12-01", received_at: SOLD },
  ]);
  await insertRows(db, TENANT, "stock_movements", [
    { uid: "m1", product_uid: "P1", batch_uid: "B1", qty_delta: 10, reason: "receipt", branch_uid: TENANT },
    { uid: "m2", product_uid: "P1", batch_uid: "B1", qty_delta: -3, reason: "sale", branch_uid: TENANT },
    { uid: "m3", product_uid: "P2", batch_uid: "B2", qty_delta: 2.5, reason: "receipt", branch_uid: TENANT },
    { uid: "m4", product_uid: "P1", qty_delta: 100, reason: "receipt", branch_uid: "b2" },
  ]);
  return db;
}

// Customer C1 bought 50.00 on account and paid 20.00 of it; the shop owes supplier S1 40.00 opening less 10.00 paid.
async function owingShop(db: StatementDriver): Promise<void> {
  await insertRows(db, TENANT, "pos_customers", [{ uid: "C1", name: "Huda", phone: "0500" }, { uid: "C2", name: "Ali", phone: "0501" }]);
  await insertRows(db, TENANT, "invoices", [{ uid: "i1", invoice_number: "N1", total: 5000, currency: "SAR", customer_uid: "C1", sold_at: OTHER_DAY }]);
  await insertRows(db, TENANT, "invoice_payments", [{ uid: "p1", invoice_uid: "i1", method: "deferred", amount: 5000 }]);
  await insertRows(db, TENANT, "suppliers", [{ uid: "S1", name: "Al-Nour" }, { uid: "S2", name: "Settled" }]);
  await insertRows(db, TENANT, "vouchers", [
    { uid: "v1", voucher_number: "V1", type: "receipt", amount: 2000, currency: "SAR", category: "customer_payment", party_type: "customer", party_uid: "C1" },
    { uid: "v2", voucher_number: "V2", type: "receipt", amount: 4000, currency: "SAR", category: "supplier_opening", party_type: "supplier", party_uid: "S1" },
    { uid: "v3", voucher_number: "V3", type: "payment", amount: 1000, currency: "SAR", category: "supplier_payment", party_type: "supplier", party_uid: "S1" },
  ]);
}

describe.skipIf(!(await replicaDoorsReady()))("the stock, debt, zakat, end-of-day, donations and market tabs through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  it("values stock at cost per product and in total, lists what is below its minimum and the batches expiring", async () => {
    const db = await stockedShop(replicas);
    const water = { uid: "P1", nameAr: "ماء", nameEn: "Water", qty: 7, minimum: 5, value: 1050 };
    const rice = { uid: "P2", nameAr: "رز", nameEn: "Rice", qty: 2.5, minimum: 10, value: 3085 };
    expect(await reportsOver(db).load("stock", DAY, TENANT)).toEqual({
      kind: "stock",
      figures: {
        products: [rice, water],
        total: 4135,
        belowMinimum: [rice],
        expiring: [{ productUid: "P1", batchNumber: "L-1", expiryDate: "2024-05-20", qty: 7, nameAr: "ماء", nameEn: "Water" }],
      },
    });
    // Every branch: 107 waters.
    expect(await reportsOver(db).load("stock", DAY, null)).toMatchObject({ figures: { total: 107 * 150 + 3085 } });
  });

  it("gives what customers owe and what the shop owes suppliers, and the zakat worksheet over the whole business", async () => {
    const db = await stockedShop(replicas);
    await owingShop(db);
    expect(await reportsOver(db).load("debt", DAY, TENANT)).toEqual({
      kind: "debt",
      figures: {
        customers: [{ uid: "C1", name: "Huda", amount: 3000 }],
        customersTotal: 3000,
        suppliers: [{ uid: "S1", name: "Al-Nour", amount: 3000 }],
        suppliersTotal: 3000,
      },
    });
    const zakat = await reportsOver(db).load("zakat", DAY, TENANT);
    const sheet = { stock: 107 * 150 + 3085, customerDebts: 3000, supplierDebts: 3000 };
    expect(zakat).toEqual({ kind: "zakat", figures: sheet });
    // 191.35 + 30.00 + 100.00 typed − 30.00 = 291.35; 2.5 % of it is 7.28375.
    expect(zakatDue(sheet, 10000)).toEqual({ base: 29135, due: 728 });
    expect(zakatDue({ stock: 0, customerDebts: 0, supplierDebts: 5000 }, 1000)).toEqual({ base: 0, due: 0 });
  });

  it("closes one day: its sales, payments, expenses and shifts with their variances", async () => {
    const db = await freshShopDatabase(replicas);
    await insertRows(db, TENANT, "staff_users", [{ uid: "s1", name: "Omar" }]);
    await insertRows(db, TENANT, "invoices", [
      { uid: "a", invoice_number: "A", total: 8000, currency: "SAR", sold_at: SOLD, branch_uid: TENANT },
      { uid: "b", invoice_number: "B", total: 9999, currency: "SAR", sold_at: OTHER_DAY, branch_uid: TENANT },
    ]);
    await insertRows(db, TENANT, "invoice_payments", [{ uid: "p", invoice_uid: "a", method: "cash", amount: 10000 }]);
    await insertRows(db, TENANT, "expenses", [{ uid: "e", title: "Water", amount: 500, currency: "SAR", expense_date: "2024-05-01", branch_uid: TENANT }]);
    await insertRows(db, TENANT, "shifts", [
      { uid: "sh1", staff_uid: "s1", opened_at: new Date(2024, 4, 1, 8).toISOString(), closed_at: SOLD, status: "closed", expected_cash: 18000, closing_cash: 17500, branch_uid: TENANT },
      { uid: "sh2", staff_uid: "s1", opened_at: SOLD, branch_uid: TENANT },
      { uid: "sh3", staff_uid: "s1", opened_at: OTHER_DAY, branch_uid: TENANT },
    ]);
    // A week chosen: the day closed is its last.
    const loaded = await reportsOver(db).load("endOfDay", periodOfDays("2024-04-25", "2024-05-01")!, TENANT);
    expect(loaded).toMatchObject({
      kind: "endOfDay",
      figures: {
        day: "2024-05-01",
        sales: { sales: 8000, invoiceCount: 1, netSales: 8000, payments: [{ method: "cash", amount: 8000 }] },
        expenses: [{ category: "", amount: 500 }],
        expensesTotal: 500,
        shifts: [
          { uid: "sh1", staffName: "Omar", expectedCash: 18000, closingCash: 17500, variance: -500 },
          { uid: "sh2", staffName: "Omar", closedAt: null, variance: null },
        ],
        variancesTotal: -500,
      },
    });
  });

  it("sums the period's charity vouchers per partner and tender method", async () => {
    const db = await freshShopDatabase(replicas);
    const charity = (uid: string, amount: number, method: string, partner: string, at = SOLD) => ({
      uid, voucher_number: uid, type: "receipt", amount, currency: "SAR", category: "sadaqah", party_type: "charity", party_name: partner, payment_method: method, created_at: at, branch_uid: TENANT,
    });
    await insertRows(db, TENANT, "vouchers", [
      charity("d1", 50, "cash", "Al-Birr"),
      charity("d2", 30, "cash", "Al-Birr"),
      charity("d3", 25, "card", "Al-Birr"),
      charity("d4", 40, "cash", "Food Bank"),
      charity("d5", 99, "cash", "Al-Birr", OTHER_DAY),
      { uid: "d6", voucher_number: "d6", type: "receipt", amount: 77, currency: "SAR", category: "customer_payment", party_type: "customer", created_at: SOLD },
    ]);
    expect(await reportsOver(db).load("donations", DAY, TENANT)).toEqual({
      kind: "donations",
      figures: {
        lines: [
          { partner: "Al-Birr", method: "cash", amount: 80, count: 2 },
          { partner: "Al-Birr", method: "card", amount: 25, count: 1 },
          { partner: "Food Bank", method: "cash", amount: 40, count: 1 },
        ],
        total: 145,
      },
    });
  });

  it("shows the cloud's benchmarks online and the needs-the-internet line offline or unreachable", async () => {
    const db = await freshShopDatabase(replicas);
    const answer = { period: "last_30_days", metrics: [{ key: "average_basket", shop: null, peers: 4200 }] };
    const asked: string[] = [];
    const market = (online: boolean, benchmarks: () => Promise<typeof answer>) =>
      reportsOver(db, { online: () => online, benchmarks: () => (asked.push("asked"), benchmarks()) }).load("market", DAY, TENANT);
    expect(await market(true, async () => answer)).toEqual({ kind: "market", figures: answer });
    expect(await market(false, async () => answer)).toEqual({ kind: "market", figures: null });
    expect(asked).toEqual(["asked"]);
    expect(await market(true, () => Promise.reject(new ApiNetworkError(new TypeError("down"))))).toEqual({ kind: "market", figures: null });
    await expect(market(true, () => Promise.reject(new ApiHttpError(500, null)))).rejects.toThrow();
  });

  it("lets a manager see stock at cost but neither zakat nor its profit", async () => {
    const db = await stockedShop(replicas);
    const manager = reportsOver(db, { rights: staffRights({ role: "manager", uid: "m" }, { tenantId: TENANT }) });
    expect((await manager.load("stock", DAY, TENANT)).kind).toBe("stock");
    expect(await manager.load("zakat", DAY, TENANT)).toEqual({ kind: "denied", missing: "viewProfit" });
  });

  it.each([
    ["a cost that is no whole amount", "products", { uid: "bad", name_ar: "x", cost_price: 1.5 }, /product bad/],
    ["a charity amount that is no whole amount", "vouchers", { uid: "bad", voucher_number: "X", type: "receipt", amount: 0.5, currency: "SAR", category: "sadaqah", party_type: "charity", party_name: "P", created_at: SOLD }, /charity vouchers of P/],
  ] as const)("refuses %s read back with a message naming it", async (_, table, row, message) => {
    const db = await freshShopDatabase(replicas);
    await insertRows(db, TENANT, table, [row]);
    const tab = table === "products" ? "stock" : "donations";
    await expect(reportsOver(db).load(tab, DAY, null)).rejects.toThrow(message);
  });
});
