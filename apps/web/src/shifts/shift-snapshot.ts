// A shift's figures summed from its documents in the shop database, every time they are asked for, so
// documents that reach this till by sync later still count.
import { HELD_ORDERS_KEY, heldEntries } from "../sales/held-orders";
import type { Currency } from "../common/money";
import { readMeta } from "../local-db/meta";
import type { Row, StatementDriver } from "../local-db/statement-driver";
import { changeGiven, type DonationTotal, expectedCash, type PaidInvoice, type ShiftSnapshot } from "./movements";
import type { ShiftView } from "./shift-view";

/** Reads a whole number that SQL summed or counted; anything else is a damaged row and fails by name. */
export function wholeOf(row: Row | undefined, column: string, what: string): number {
  const value = row?.[column];
  if (typeof value === "number" && Number.isSafeInteger(value)) return value;
  throw new Error(`${what}: ${column} is not a whole number (${JSON.stringify(value) ?? "missing"})`);
}

const LIVE_INVOICES = `"tenant_id" = ? AND "shift_uid" = ? AND "deleted_at" IS NULL AND "status" IS NOT 'voided'`;

/** Sum of totals and count of the shift's invoices that are not voided. */
export async function shiftSales(db: StatementDriver, tenantId: string, shiftUid: string) {
  const row = await db.get(
    `SELECT COALESCE(SUM("total"), 0) AS "total", COUNT(*) AS "count" FROM "invoices" WHERE ${LIVE_INVOICES}`,
    [tenantId, shiftUid],
  );
  const what = `sales of shift ${shiftUid}`;
  return { salesTotal: wholeOf(row, "total", what), invoiceCount: wholeOf(row, "count", what) };
}

async function paidInvoices(db: StatementDriver, tenantId: string, shiftUid: string): Promise<PaidInvoice[]> {
  const rows = await db.all(
    `SELECT i."uid" AS "invoice_uid", i."total" AS "total", p."method" AS "method", p."amount" AS "amount" ` +
      `FROM "invoices" i JOIN "invoice_payments" p ON p."invoice_uid" = i."uid" AND p."tenant_id" = i."tenant_id" ` +
      `AND p."deleted_at" IS NULL WHERE i."tenant_id" = ? AND i."shift_uid" = ? AND i."deleted_at" IS NULL ` +
      `AND i."status" IS NOT 'voided' ORDER BY i."uid", p."uid"`,
    [tenantId, shiftUid],
  );
  const invoices = new Map<string, { total: number; payments: { method: string; amount: number }[] }>();
  for (const row of rows) {
    const what = `payment of invoice ${String(row.invoice_uid)}`;
    const uid = String(row.invoice_uid);
    const invoice = invoices.get(uid) ?? { total: wholeOf(row, "total", what), payments: [] };
    invoice.payments.push({ method: typeof row.method === "string" ? row.method : "", amount: wholeOf(row, "amount", what) });
    invoices.set(uid, invoice);
  }
  return [...invoices.values()];
}

/**
 * Returns of the shift: those that name it, and those that name no shift and were made while it was open
 * (a return recorded before its till knew the shift).
 */
async function shiftReturns(db: StatementDriver, tenantId: string, shift: ShiftView) {
  const row = await db.get(
    `SELECT COALESCE(SUM("total"), 0) AS "total", ` +
      `COALESCE(SUM(CASE WHEN "refund_method" IS NULL OR "refund_method" = 'cash' THEN "total" ELSE 0 END), 0) AS "cash" ` +
      `FROM "returns" WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND ("shift_uid" = ? OR ("shift_uid" IS NULL ` +
      `AND "created_at" >= ? AND (? IS NULL OR "created_at" < ?)))`,
    [tenantId, shift.uid, shift.openedAt, shift.closedAt, shift.closedAt],
  );
  const what = `returns of shift ${shift.uid}`;
  return { returnsTotal: wholeOf(row, "total", what), cashRefunds: wholeOf(row, "cash", what) };
}

async function shiftExpenses(db: StatementDriver, tenantId: string, shiftUid: string) {
  const row = await db.get(
    `SELECT COALESCE(SUM("amount"), 0) AS "total", ` +
      `COALESCE(SUM(CASE WHEN "payment_method" IS NULL OR "payment_method" = 'cash' THEN "amount" ELSE 0 END), 0) AS "cash" ` +
      `FROM "expenses" WHERE "tenant_id" = ? AND "shift_uid" = ? AND "deleted_at" IS NULL`,
    [tenantId, shiftUid],
  );
  const what = `expenses of shift ${shiftUid}`;
  return { expensesTotal: wholeOf(row, "total", what), cashExpenses: wholeOf(row, "cash", what) };
}

async function shiftVouchers(db: StatementDriver, tenantId: string, shiftUid: string) {
  const row = await db.get(
    `SELECT COALESCE(SUM(CASE WHEN "type" = 'receipt' THEN "amount" ELSE 0 END), 0) AS "receipts", ` +
      `COALESCE(SUM(CASE WHEN "type" = 'payment' THEN "amount" ELSE 0 END), 0) AS "payouts" ` +
      `FROM "vouchers" WHERE "tenant_id" = ? AND "shift_uid" = ? AND "deleted_at" IS NULL AND "payment_method" = 'cash'`,
    [tenantId, shiftUid],
  );
  const what = `vouchers of shift ${shiftUid}`;
  return { cashReceipts: wholeOf(row, "receipts", what), cashPayouts: wholeOf(row, "payouts", what) };
}

async function shiftDonations(db: StatementDriver, tenantId: string, shiftUid: string): Promise<DonationTotal[]> {
  const rows = await db.all(
    `SELECT "currency", COALESCE(SUM(CASE WHEN "payment_method" = 'cash' THEN "amount" ELSE 0 END), 0) AS "cash", ` +
      `COALESCE(SUM(CASE WHEN "payment_method" IS NOT 'cash' THEN "amount" ELSE 0 END), 0) AS "other" ` +
      `FROM "vouchers" WHERE "tenant_id" = ? AND "shift_uid" = ? AND "deleted_at" IS NULL AND "type" = 'receipt' ` +
      `AND "category" = 'sadaqah' GROUP BY "currency" ORDER BY "currency"`,
    [tenantId, shiftUid],
  );
  return rows.map((row) => {
    const what = `donations of shift ${shiftUid}`;
    return { currency: String(row.currency), cash: wholeOf(row, "cash", what), other: wholeOf(row, "other", what) };
  });
}

/** Carts parked on this till: rows of the held orders table and the orders of the device's own list. */
export async function heldCartCount(db: StatementDriver, tenantId: string, deviceId: string): Promise<number> {
  const [row, listed] = await Promise.all([
    db.get(
      `SELECT COUNT(*) AS "count" FROM "held_orders" WHERE "tenant_id" = ? AND "deleted_at" IS NULL ` +
        `AND ("device_uid" = ? OR "device_uid" IS NULL)`,
      [tenantId, deviceId],
    ),
    readMeta(db, HELD_ORDERS_KEY),
  ]);
  return wholeOf(row, "count", "held carts") + heldEntries(listed).length;
}

export async function shiftSnapshot(
  db: StatementDriver,
  scope: { tenantId: string; deviceId: string; currency: Currency },
  shift: ShiftView,
): Promise<ShiftSnapshot> {
  const { tenantId, deviceId, currency } = scope;
  const [sales, invoices, returns, expenses, vouchers, donations, heldOrders] = await Promise.all([
    shiftSales(db, tenantId, shift.uid),
    paidInvoices(db, tenantId, shift.uid),
    shiftReturns(db, tenantId, shift),
    shiftExpenses(db, tenantId, shift.uid),
    shiftVouchers(db, tenantId, shift.uid),
    shiftDonations(db, tenantId, shift.uid),
    heldCartCount(db, tenantId, deviceId),
  ]);
  const cashSales = invoices.reduce(
    (sum, invoice) => sum + invoice.payments.reduce((s, p) => s + (p.method === "cash" ? p.amount : 0), 0),
    0,
  );
  const movements = {
    openingCash: shift.openingCash,
    cashSales,
    cashReceipts: vouchers.cashReceipts,
    changeGiven: changeGiven(invoices, currency),
    cashRefunds: returns.cashRefunds,
    cashExpenses: expenses.cashExpenses,
    cashPayouts: vouchers.cashPayouts,
  };
  return {
    currency,
    movements,
    donations,
    totals: {
      salesTotal: sales.salesTotal,
      invoiceCount: sales.invoiceCount,
      returnsTotal: returns.returnsTotal,
      expensesTotal: expenses.expensesTotal,
    },
    expected: expectedCash(movements),
    heldOrders,
  };
}
