import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import type { StatementDriver } from "../local-db/statement-driver";
import type { TaxRule } from "../sales/totals";
import { staffRights } from "../staff/rights";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { periodOfDays } from "./period";
import { createReportsController } from "./reports-controller";

const TENANT = "shop-1";
const VIEWER = { staffUid: null, deviceId: "till-1", now: () => new Date(2024, 4, 1, 18), newUid: () => "v" };
const DAY = periodOfDays("2024-05-01", "2024-05-01")!;
const SOLD = new Date(2024, 4, 1, 12).toISOString();
const OTHER_DAY = new Date(2024, 4, 2, 12).toISOString();
const SA: TaxRule = { ratePercent: 15, inclusive: true };
const EG: TaxRule = { ratePercent: 14, inclusive: false };
const OWNER = staffRights(null);

type Invoice = { uid: string; total: number; tax?: number; profit?: number; currency?: string; status?: string; deleted?: boolean; at?: string; branch?: string | null };

async function shop(replicas: ReplicaDoors, invoices: Invoice[], payments: [string, string, number][] = []): Promise<StatementDriver> {
  const db = await freshShopDatabase(replicas);
  await insertRows(
    db,
    TENANT,
    "invoices",
    invoices.map((i) => ({
      uid: i.uid,
      invoice_number: `N-${i.uid}`,
      total: i.total,
      tax_amount: i.tax ?? 0,
      profit: i.profit ?? 0,
      currency: i.currency ?? "SAR",
      status: i.status ?? "completed",
      deleted_at: i.deleted ? SOLD : null,
      sold_at: i.at ?? SOLD,
      branch_uid: i.branch === undefined ? TENANT : i.branch,
    })),
  );
  await insertRows(
    db,
    TENANT,
    "invoice_payments",
    payments.map(([invoice, method, amount], n) => ({ uid: `p${n}`, invoice_uid: invoice, method, amount })),
  );
  return db;
}

describe.skipIf(!(await replicaDoorsReady()))("report figures through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  it.each<[string, TaxRule, Invoice, { salesBase: number; salesVat: number }]>([
    ["an inclusive 115.00 at 15 %", SA, { uid: "a", total: 11500 }, { salesBase: 10000, salesVat: 1500 }],
    ["an exclusive 100.00 at 14 %", EG, { uid: "a", total: 11400, tax: 1400, currency: "EGP" }, { salesBase: 10000, salesVat: 1400 }],
  ])("%s gives its revenue and output VAT", async (_, tax, invoice, expected) => {
    const db = await shop(replicas, [invoice]);
    const reports = createReportsController({ db, tenantId: TENANT, tax, currency: "SAR", viewer: VIEWER, rights: OWNER });
    expect(await reports.load("taxReturn", DAY, null)).toMatchObject({ kind: "taxReturn", figures: { ...expected, outputVat: expected.salesVat } });
    expect(await reports.load("profitLoss", DAY, null)).toMatchObject({ kind: "profitLoss", figures: { revenue: expected.salesBase } });
  });

  it("counts 100.00 tendered in cash on 80.00 as 80.00 in cash, card as given", async () => {
    const db = await shop(replicas, [{ uid: "a", total: 8000 }, { uid: "b", total: 5000 }], [["a", "cash", 10000], ["b", "card", 5000]]);
    const reports = createReportsController({ db, tenantId: TENANT, tax: SA, currency: "SAR", viewer: VIEWER, rights: OWNER });
    expect(await reports.load("overview", DAY, null)).toEqual({
      kind: "overview",
      figures: { sales: 13000, invoiceCount: 2, averageSale: 6500, returns: 0, netSales: 13000, payments: [{ method: "cash", amount: 8000 }, { method: "card", amount: 5000 }] },
      days: [{ day: "2024-05-01", value: 13000 }],
    });
  });

  it("lowers net sales, output VAT, revenue and cost by a return", async () => {
    const db = await shop(replicas, [{ uid: "a", total: 23000, profit: 6000 }]);
    await insertRows(db, TENANT, "invoice_items", [
      { uid: "it", invoice_uid: "a", product_uid: "A", product_name: "Juice", qty: 2, unit_price: 11500, cost_price: 7000, total: 23000, profit: 9000 },
    ]);
    await insertRows(db, TENANT, "returns", [{ uid: "r", invoice_uid: "a", return_number: "R1", total: 11500, currency: "SAR", created_at: SOLD, branch_uid: TENANT }]);
    await insertRows(db, TENANT, "return_items", [{ uid: "ri", return_uid: "r", invoice_item_uid: "it", qty: 1, amount: 11500 }]);
    await insertRows(db, TENANT, "expenses", [{ uid: "e", title: "Water", amount: 500, currency: "SAR", category: "supplies", expense_date: "2024-05-01", branch_uid: TENANT }]);
    const reports = createReportsController({ db, tenantId: TENANT, tax: SA, currency: "SAR", viewer: VIEWER, rights: OWNER });
    expect(await reports.load("overview", DAY, null)).toMatchObject({ figures: { sales: 23000, returns: 11500, netSales: 11500 } });
    expect(await reports.load("taxReturn", DAY, null)).toMatchObject({
      figures: { salesBase: 20000, salesVat: 3000, returnsBase: 10000, returnsVat: 1500, outputVat: 1500 },
    });
    // Stored profit 60.00 on 230.00 with the tax inside: cost 170.00 less 70.00 returned.
    expect(await reports.load("profitLoss", DAY, null)).toEqual({
      kind: "profitLoss",
      figures: { revenue: 10000, cost: 10000, grossProfit: 0, expenses: [{ category: "supplies", amount: 500 }], expensesTotal: 500, netProfit: -500 },
      days: [{ day: "2024-05-01", value: -500 }],
    });
    // The products tab takes the returned juice off too: one sold, 100.00 without tax, its profit of 45.00 less the tax inside.
    expect(await reports.load("products", DAY, null)).toMatchObject({
      figures: { products: [{ productUid: "A", name: "Juice", qty: 1, revenue: 10000, profit: 3000 }] },
    });
  });

  it("charts each day of the period on the till's calendar day, the days summing to the period's figures", async () => {
    // Half an hour either side of the till's midnight: on another UTC day in any zone but UTC.
    const lateOnFirst = new Date(2024, 4, 1, 23, 30).toISOString();
    const earlyOnThird = new Date(2024, 4, 3, 0, 30).toISOString();
    const db = await shop(replicas, [
      { uid: "a", total: 11500, profit: 2000, at: lateOnFirst },
      { uid: "b", total: 2300, profit: 300, at: earlyOnThird },
    ]);
    await insertRows(db, TENANT, "returns", [{ uid: "r", invoice_uid: "a", return_number: "R1", total: 11500, currency: "SAR", created_at: earlyOnThird, branch_uid: TENANT }]);
    await insertRows(db, TENANT, "expenses", [{ uid: "e", title: "Rent", amount: 4000, currency: "SAR", category: "rent", expense_date: "2024-05-02", branch_uid: TENANT }]);
    const reports = createReportsController({ db, tenantId: TENANT, tax: SA, currency: "SAR", viewer: VIEWER, rights: OWNER });
    const days = (values: number[]) => values.map((value, n) => ({ day: `2024-05-0${n + 1}`, value }));
    const period = periodOfDays("2024-05-01", "2024-05-04")!;
    const overview = await reports.load("overview", period, null);
    expect(overview).toMatchObject({ figures: { netSales: 2300 }, days: days([11500, 0, -9200, 0]) });
    // Profit stored with the tax inside: 5.00 on the first day; the return takes back 100.00 of revenue and no
    // cost (none of its items came back) on the third.
    const profit = await reports.load("profitLoss", period, null);
    expect(profit).toMatchObject({ figures: { netProfit: -13500 }, days: days([500, -4000, -10000, 0]) });
    expect(overview.kind === "overview" && overview.days!.reduce((a, d) => a + d.value, 0)).toBe(2300);
  });

  it.each([
    ["longer than a year", "2023-05-01", "2024-05-01", null],
    ["a year", "2023-05-02", "2024-05-01", 366],
  ])("draws no chart for a period %s", async (_, from, to, length) => {
    const reports = createReportsController({ db: await shop(replicas, []), tenantId: TENANT, tax: SA, currency: "SAR", viewer: VIEWER, rights: OWNER });
    const loaded = await reports.load("overview", periodOfDays(from, to)!, null);
    expect(loaded.kind === "overview" && (loaded.days?.length ?? null)).toBe(length);
  });

  it("stops a report on a sale whose moment is no moment, rather than charting it nowhere", async () => {
    const db = await shop(replicas, [{ uid: "a", total: 100 }]);
    await db.run(`UPDATE "invoices" SET "sold_at" = '2024-05-01Tnot a time'`);
    const reports = createReportsController({ db, tenantId: TENANT, tax: SA, currency: "SAR", viewer: VIEWER, rights: OWNER });
    await expect(reports.load("overview", periodOfDays("2024-05-01", "2024-05-02")!, null)).rejects.toThrow(/invoice a: sold_at is not a moment/);
  });

  it("counts an invoice voided by the cloud, a soft-deleted one, another day's and another branch's nowhere", async () => {
    const db = await shop(
      replicas,
      [
        { uid: "live", total: 1150 },
        { uid: "voided", total: 2300, status: "voided" },
        { uid: "gone", total: 3450, deleted: true },
        { uid: "later", total: 4600, at: OTHER_DAY },
        { uid: "elsewhere", total: 5750, branch: "branch-2" },
      ],
      [["live", "cash", 1150], ["voided", "cash", 2300], ["gone", "card", 3450], ["later", "cash", 4600], ["elsewhere", "cash", 5750]],
    );
    await insertRows(db, TENANT, "returns", [{ uid: "r", invoice_uid: "voided", return_number: "R1", total: 2300, currency: "SAR", created_at: SOLD, branch_uid: TENANT }]);
    const reports = createReportsController({ db, tenantId: TENANT, tax: SA, currency: "SAR", viewer: VIEWER, rights: OWNER });
    expect(await reports.load("overview", DAY, TENANT)).toMatchObject({
      figures: { sales: 1150, invoiceCount: 1, returns: 0, payments: [{ method: "cash", amount: 1150 }] },
    });
    expect(await reports.load("overview", DAY, null)).toMatchObject({ figures: { sales: 6900, invoiceCount: 2 } });
    expect(await reports.load("taxReturn", DAY, TENANT)).toMatchObject({ figures: { salesVat: 150, returnsVat: 0 } });
  });

  it("sums products without the tax inside and staff members with their returns and guard moments", async () => {
    const db = await shop(replicas, [{ uid: "a", total: 23000 }, { uid: "b", total: 5750 }, { uid: "v", total: 999, status: "voided" }]);
    await db.run(`UPDATE "invoices" SET "staff_uid" = CASE "uid" WHEN 'a' THEN 's1' ELSE 's2' END, "discount_amount" = CASE "uid" WHEN 'a' THEN 100 ELSE 0 END`);
    await insertRows(db, TENANT, "invoice_items", [
      { uid: "i1", invoice_uid: "a", product_uid: "A", product_name: "Tea", qty: 2, unit_price: 11500, total: 23000, profit: 9000, discount: 50 },
      { uid: "i2", invoice_uid: "b", product_uid: "B", product_name: "Rice", qty: 1, unit_price: 5750, total: 5750, profit: 3750 },
      { uid: "i3", invoice_uid: "v", product_uid: "B", product_name: "Rice", qty: 7, unit_price: 999, total: 999, profit: 999 },
    ]);
    await insertRows(db, TENANT, "staff_users", [{ uid: "s1", name: "Omar" }, { uid: "s2", name: "Sara" }]);
    await insertRows(db, TENANT, "returns", [{ uid: "r", invoice_uid: "a", return_number: "R1", total: 11500, currency: "SAR", staff_uid: "s1", created_at: SOLD, branch_uid: TENANT }]);
    await insertRows(db, TENANT, "till_events", [{ uid: "e", branch_uid: TENANT, device_uid: "d", staff_uid: "s2", kind: "drawer_open", occurred_at: SOLD }]);
    const reports = createReportsController({ db, tenantId: TENANT, tax: SA, currency: "SAR", viewer: VIEWER, rights: OWNER });
    const tea = { productUid: "A", name: "Tea", qty: 2, revenue: 20000, profit: 6000 };
    const rice = { productUid: "B", name: "Rice", qty: 1, revenue: 5000, profit: 3000 };
    expect(await reports.load("products", DAY, null)).toEqual({ kind: "products", figures: { products: [tea, rice], best: [tea, rice], slowest: [rice, tea] } });
    expect(await reports.load("cashiers", DAY, null)).toEqual({
      kind: "cashiers",
      figures: [
        { staffUid: "s1", name: "Omar", sales: 23000, invoiceCount: 1, discounts: 150, returns: 11500, guardMoments: 0 },
        { staffUid: "s2", name: "Sara", sales: 5750, invoiceCount: 1, discounts: 0, returns: 0, guardMoments: 1 },
      ],
    });
    const manager = createReportsController({ db, tenantId: TENANT, tax: SA, currency: "SAR", viewer: VIEWER, rights: staffRights({ role: "manager", uid: "m" }, { tenantId: TENANT }) });
    expect(await manager.load("products", DAY, null)).toMatchObject({ figures: { products: [{ profit: null }, { profit: null }] } });
  });

  it.each([
    ["a manager", "manager", [["overview", "overview"], ["taxReturn", "viewTaxReturn"], ["profitLoss", "viewProfit"], ["zakat", "viewProfit"]]],
    ["a cashier", "cashier", [["overview", "viewReports"], ["profitLoss", "viewReports"]]],
  ] as const)("hides from %s what its rights do not reach", async (_, role, cases) => {
    const db = await shop(replicas, [{ uid: "a", total: 11500 }]);
    const rights = staffRights({ role, uid: "st" }, { tenantId: TENANT });
    const reports = createReportsController({ db, tenantId: TENANT, tax: SA, currency: "SAR", viewer: VIEWER, rights });
    for (const [tab, outcome] of cases) {
      const loaded = await reports.load(tab, DAY, null);
      expect([tab, loaded.kind === "denied" ? loaded.missing : loaded.kind]).toEqual([tab, outcome]);
    }
  });

  it("counts the week's guard moments and records that the staff member opened them, with its outbox event", async () => {
    const db = await shop(replicas, []);
    await insertRows(db, TENANT, "staff_users", [{ uid: "s1", name: "Omar" }]);
    await insertRows(db, TENANT, "till_events", [
      { uid: "e1", branch_uid: TENANT, device_uid: "d", staff_uid: "s1", kind: "cart_line_removed", occurred_at: SOLD },
      { uid: "e2", branch_uid: TENANT, device_uid: "d", staff_uid: "s1", kind: "cart_line_removed", occurred_at: OTHER_DAY },
      { uid: "e3", branch_uid: TENANT, device_uid: "d", staff_uid: "s1", kind: "cart_cleared", occurred_at: new Date(2024, 3, 20).toISOString() },
    ]);
    let n = 0;
    const viewer = { staffUid: "s1", deviceId: "till-1", now: () => new Date(2024, 4, 2, 18), newUid: () => `g${++n}` };
    const reports = createReportsController({ db, tenantId: TENANT, tax: SA, currency: "SAR", viewer, rights: OWNER });
    // The week from Saturday 27 April 2024.
    expect(await reports.load("guard", DAY, null)).toEqual({
      kind: "guard",
      week: "2024-04-27",
      figures: [{ kind: "cart_line_removed", staffUid: "s1", name: "Omar", count: 2 }],
    });
    const [view] = await db.all(`SELECT * FROM "guard_report_views"`);
    expect(view).toMatchObject({ uid: "g1", staff_uid: "s1", device_uid: "till-1", report_week: "2024-04-27" });
    expect(await db.all(`SELECT "uid", "table_name", "row_uid" FROM "outbox"`)).toEqual([{ uid: "g2", table_name: "guard_report_views", row_uid: "g1" }]);
  });

  it("counts rows without a branch as the main branch's in every branch report", async () => {
    const db = await shop(replicas, [{ uid: "a", total: 11500, profit: 3000, branch: null }], [["a", "cash", 11500]]);
    await db.run(`UPDATE "invoices" SET "staff_uid" = 's1'`);
    await insertRows(db, TENANT, "staff_users", [{ uid: "s1", name: "Omar" }]);
    await insertRows(db, TENANT, "invoice_items", [{ uid: "i1", invoice_uid: "a", product_uid: "A", product_name: "Tea", qty: 1, unit_price: 11500, total: 11500, profit: 3000 }]);
    await insertRows(db, TENANT, "expenses", [{ uid: "e", title: "Water", amount: 500, currency: "SAR", category: "supplies", expense_date: "2024-05-01" }]);
    await insertRows(db, TENANT, "till_events", [{ uid: "t", branch_uid: TENANT, device_uid: "d", staff_uid: "s1", kind: "drawer_open", occurred_at: SOLD }]);
    const reports = createReportsController({ db, tenantId: TENANT, tax: SA, currency: "SAR", viewer: VIEWER, rights: OWNER });
    const seen = async (branch: string) =>
      Promise.all((["overview", "taxReturn", "profitLoss", "products", "cashiers", "guard"] as const).map((tab) => reports.load(tab, DAY, branch)));
    expect(await seen(TENANT)).toMatchObject([
      { figures: { sales: 11500 } },
      { figures: { salesVat: 1500 } },
      { figures: { expensesTotal: 500 } },
      { figures: { products: [{ productUid: "A" }] } },
      { figures: [{ staffUid: "s1", guardMoments: 1 }] },
      { figures: [{ kind: "drawer_open", count: 1 }] },
    ]);
    expect(await seen("branch-2")).toMatchObject([
      { figures: { sales: 0 } },
      { figures: { salesVat: 0 } },
      { figures: { expensesTotal: 0 } },
      { figures: { products: [] } },
      { figures: [] },
      { figures: [] },
    ]);
  });

  it.each<[string, Invoice]>([
    ["a fractional total", { uid: "bad", total: 10.5 }],
    ["an unknown currency", { uid: "bad", total: 100, currency: "USD" }],
  ])("refuses %s read back with a message naming the invoice", async (_, invoice) => {
    const db = await shop(replicas, [invoice]);
    const reports = createReportsController({ db, tenantId: TENANT, tax: SA, currency: "SAR", viewer: VIEWER, rights: OWNER });
    await expect(reports.load("overview", DAY, null)).rejects.toThrow(/invoice bad/);
  });
});
