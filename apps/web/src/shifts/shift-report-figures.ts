// The figures of a closed shift's report, read from the shop database.
import type { StatementDriver } from "../local-db/statement-driver";
import { netOfInclusive, type Currency } from "../common/money";
import type { TaxRule } from "../sales/totals";
import { varianceOf, type Variance } from "./close-policy";
import type { ShiftSnapshot } from "./movements";
import { wholeOf } from "./shift-snapshot";
import type { ShiftView } from "./shift-view";

export interface PaymentTotal {
  readonly method: string;
  /** Distinct invoices paid so. */
  readonly count: number;
  readonly amount: number;
}

/** Minor units of the shop's currency throughout. */
export interface ShiftReportFigures {
  readonly shift: ShiftView;
  readonly currency: Currency;
  readonly shiftNumber: string;
  readonly salesCount: number;
  readonly grossSales: number;
  readonly discounts: number;
  readonly tax: number;
  readonly refunds: number;
  readonly netSales: number;
  readonly payments: readonly PaymentTotal[];
  readonly openingFloat: number;
  readonly cashIn: number;
  readonly cashOut: number;
  readonly expected: number;
  readonly counted: number;
  readonly variance: Variance;
  /** Documents of the shift reached the till after it closed: the live figures no longer match the stored ones. */
  readonly changedAfterClose: boolean;
}

/**
 * An invoice's tax: its header tax, or, when it has none in a shop whose prices hold their tax, the tax
 * inside its total at the shop's rate (inclusive sales record no header tax).
 */
export function invoiceTax(total: number, headerTax: number, tax: TaxRule, currency: Currency): number {
  if (headerTax !== 0 || !tax.inclusive) return headerTax;
  return total - netOfInclusive({ amount: total, currency }, tax.ratePercent).amount;
}

export async function reportReads(db: StatementDriver, tenantId: string, shiftUid: string) {
  const [invoices, payments] = await Promise.all([
    db.all(
      `SELECT "uid", "total", "tax_amount", "discount_amount" FROM "invoices" WHERE "tenant_id" = ? AND "shift_uid" = ? ` +
        `AND "deleted_at" IS NULL AND "status" IS NOT 'voided'`,
      [tenantId, shiftUid],
    ),
    db.all(
      `SELECT p."method" AS "method", COUNT(DISTINCT p."invoice_uid") AS "count", COALESCE(SUM(p."amount"), 0) AS "amount" ` +
        `FROM "invoice_payments" p JOIN "invoices" i ON i."uid" = p."invoice_uid" AND i."tenant_id" = p."tenant_id" ` +
        `WHERE p."tenant_id" = ? AND i."shift_uid" = ? AND p."deleted_at" IS NULL AND i."deleted_at" IS NULL ` +
        `AND i."status" IS NOT 'voided' GROUP BY p."method" ORDER BY p."method"`,
      [tenantId, shiftUid],
    ),
  ]);
  return {
    invoices: invoices.map((row) => {
      const what = `invoice ${String(row.uid)} of shift ${shiftUid}`;
      return { total: wholeOf(row, "total", what), tax: wholeOf(row, "tax_amount", what), discount: wholeOf(row, "discount_amount", what) };
    }),
    payments: payments.map((row): PaymentTotal => {
      const what = `payments of shift ${shiftUid}`;
      return { method: String(row.method), count: wholeOf(row, "count", what), amount: wholeOf(row, "amount", what) };
    }),
  };
}

export function reportFigures(
  shift: ShiftView & { closingCash: number; expectedCash: number },
  live: ShiftSnapshot,
  reads: Awaited<ReturnType<typeof reportReads>>,
  tax: TaxRule,
): ShiftReportFigures {
  const { movements: m, totals } = live;
  return {
    shift,
    currency: live.currency,
    shiftNumber: shift.uid.slice(-8),
    salesCount: shift.totalInvoices,
    grossSales: shift.totalSales,
    discounts: reads.invoices.reduce((sum, i) => sum + i.discount, 0),
    tax: reads.invoices.reduce((sum, i) => sum + invoiceTax(i.total, i.tax, tax, live.currency), 0),
    refunds: totals.returnsTotal,
    netSales: shift.totalSales - totals.returnsTotal,
    payments: reads.payments,
    openingFloat: shift.openingCash,
    cashIn: m.cashSales - m.changeGiven + m.cashReceipts,
    cashOut: m.cashRefunds + m.cashExpenses + m.cashPayouts,
    expected: shift.expectedCash,
    counted: shift.closingCash,
    variance: varianceOf(shift.closingCash, shift.expectedCash),
    changedAfterClose:
      live.expected !== shift.expectedCash || totals.salesTotal !== shift.totalSales || totals.invoiceCount !== shift.totalInvoices,
  };
}
