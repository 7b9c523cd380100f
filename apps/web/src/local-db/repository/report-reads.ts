// The reports' reads of a period's sales, returns and expenses, checked here so that a stored value that is
// not a whole amount or a known currency stops the report with a clear message instead of a wrong figure.
import type { Row, SqlValue, StatementDriver } from "../statement-driver";
import { countedInvoice } from "./counted-invoices";
import { andBranch } from "./branch";

export interface ReportScope {
  readonly tenantId: string;
  /** null reads every branch. */
  readonly branchUid: string | null;
  /** ISO-8601 UTC, from inclusive, to exclusive. */
  readonly from: string;
  readonly to: string;
  /** Local calendar days YYYY-MM-DD, both inclusive, for rows dated by day. */
  readonly fromDay: string;
  readonly toDay: string;
}

export type ReportCurrency = "EGP" | "SAR";

export interface ReportInvoice {
  readonly uid: string;
  readonly soldAt: string;
  readonly total: number;
  readonly taxAmount: number;
  readonly profit: number;
  readonly currency: ReportCurrency;
}

export interface ReportPayment {
  readonly invoiceUid: string;
  readonly method: string;
  readonly amount: number;
}

export interface ReportReturn {
  readonly createdAt: string;
  readonly total: number;
  /** The returned invoice's total and header tax, which set the tax inside the refund. */
  readonly invoiceTotal: number;
  readonly invoiceTax: number;
  /** Cost of the returned quantities at the prices they were sold with. */
  readonly cost: number;
  readonly currency: ReportCurrency;
}

export interface ReportPeriodSales {
  readonly invoices: ReportInvoice[];
  readonly payments: ReportPayment[];
  readonly returns: ReportReturn[];
}

export class ReportReadError extends Error {
  override readonly name = "ReportReadError";
}

/** A stored whole amount, or a ReportReadError naming the row. */
export function whole(row: Row, column: string, what: string): number {
  const value = row[column];
  if (typeof value === "number" && Number.isSafeInteger(value)) return value;
  throw new ReportReadError(`${what}: ${column} is not a whole amount (${JSON.stringify(value) ?? "missing"})`);
}

/** A stored moment, or a ReportReadError naming the row: the reports count it on the day it fell on. */
function moment(row: Row, column: string, what: string): string {
  const value = row[column];
  if (typeof value === "string" && !Number.isNaN(Date.parse(value))) return value;
  throw new ReportReadError(`${what}: ${column} is not a moment (${JSON.stringify(value) ?? "missing"})`);
}

function currencyOf(row: Row, what: string): ReportCurrency {
  const value = row.currency;
  if (value === "EGP" || value === "SAR") return value;
  throw new ReportReadError(`${what}: currency ${JSON.stringify(value) ?? "missing"} is not the shop's`);
}

const text = (value: unknown) => (typeof value === "string" ? value : "");

const LIVE_INVOICE = `i."tenant_id" = ? AND ${countedInvoice("i")}`;

export async function periodSales(db: StatementDriver, scope: ReportScope): Promise<ReportPeriodSales> {
  const sold = andBranch("i", scope.branchUid);
  const returned = andBranch("r", scope.branchUid);
  const inPeriod = `AND i."sold_at" >= ? AND i."sold_at" < ?${sold.sql}`;
  const soldArgs = [scope.tenantId, scope.from, scope.to, ...sold.args];
  const [invoices, payments, returns] = await Promise.all([
    db.all(
      `SELECT i."uid", i."sold_at", i."total", i."tax_amount", i."profit", i."currency" FROM "invoices" i ` +
        `WHERE ${LIVE_INVOICE} ${inPeriod} ORDER BY i."sold_at", i."uid"`,
      soldArgs,
    ),
    db.all(
      `SELECT p."invoice_uid", p."method", p."amount" FROM "invoice_payments" p JOIN "invoices" i ` +
        `ON i."uid" = p."invoice_uid" AND i."tenant_id" = p."tenant_id" ` +
        `WHERE ${LIVE_INVOICE} AND p."deleted_at" IS NULL ${inPeriod} ORDER BY p."invoice_uid", p."uid"`,
      soldArgs,
    ),
    db.all(
      `SELECT r."uid", r."created_at", r."total", r."currency", i."total" AS "invoice_total", i."tax_amount" AS "invoice_tax", ` +
        `(SELECT CAST(ROUND(COALESCE(SUM(ri."qty" * ii."cost_price"), 0)) AS INTEGER) FROM "return_items" ri ` +
        `JOIN "invoice_items" ii ON ii."uid" = ri."invoice_item_uid" AND ii."tenant_id" = ri."tenant_id" ` +
        `WHERE ri."tenant_id" = r."tenant_id" AND ri."return_uid" = r."uid" AND ri."deleted_at" IS NULL) AS "cost" ` +
        `FROM "returns" r JOIN "invoices" i ON i."uid" = r."invoice_uid" AND i."tenant_id" = r."tenant_id" ` +
        `WHERE ${LIVE_INVOICE} AND r."deleted_at" IS NULL AND r."created_at" >= ? AND r."created_at" < ?${returned.sql} ` +
        `ORDER BY r."created_at", r."uid"`,
      [scope.tenantId, scope.from, scope.to, ...returned.args],
    ),
  ]);
  return {
    invoices: invoices.map((row) => {
      const what = `invoice ${text(row.uid)}`;
      return {
        uid: text(row.uid),
        soldAt: moment(row, "sold_at", what),
        total: whole(row, "total", what),
        taxAmount: whole(row, "tax_amount", what),
        profit: whole(row, "profit", what),
        currency: currencyOf(row, what),
      };
    }),
    payments: payments.map((row) => ({
      invoiceUid: text(row.invoice_uid),
      method: text(row.method),
      amount: whole(row, "amount", `payment of invoice ${text(row.invoice_uid)}`),
    })),
    returns: returns.map((row) => {
      const what = `return ${text(row.uid)}`;
      return {
        createdAt: moment(row, "created_at", what),
        total: whole(row, "total", what),
        invoiceTotal: whole(row, "invoice_total", what),
        invoiceTax: whole(row, "invoice_tax", what),
        cost: whole(row, "cost", what),
        currency: currencyOf(row, what),
      };
    }),
  };
}

// The live expenses of the period's days at the scope's branch, as a FROM and WHERE with their arguments.
function periodExpenseRows(scope: ReportScope) {
  const branch = andBranch("e", scope.branchUid);
  return {
    sql: `FROM "expenses" e WHERE e."tenant_id" = ? AND e."deleted_at" IS NULL AND e."expense_date" >= ? AND e."expense_date" <= ?${branch.sql}`,
    args: [scope.tenantId, scope.fromDay, scope.toDay, ...branch.args],
  };
}

/** The period's expenses per category, an empty category as "". */
export async function periodExpenses(db: StatementDriver, scope: ReportScope): Promise<{ category: string; amount: number }[]> {
  const rows = periodExpenseRows(scope);
  const found = await db.all(
    `SELECT COALESCE(e."category", '') AS "category", SUM(e."amount") AS "amount" ${rows.sql} GROUP BY 1 ORDER BY 2 DESC, 1`,
    rows.args,
  );
  return found.map((row) => ({ category: text(row.category), amount: whole(row, "amount", "expenses") }));
}

/** The period's expenses per calendar day, in day order; days without expenses are left out. */
export async function periodExpensesByDay(db: StatementDriver, scope: ReportScope): Promise<{ day: string; amount: number }[]> {
  const rows = periodExpenseRows(scope);
  const found = await db.all(`SELECT e."expense_date" AS "day", SUM(e."amount") AS "amount" ${rows.sql} GROUP BY 1 ORDER BY 1`, rows.args);
  return found.map((row) => ({ day: text(row.day), amount: whole(row, "amount", `expenses of ${text(row.day)}`) }));
}
