// The report figures derived from posted sales: sales and profit per day, and takings per payment method.
import { localDate } from "../../common/local-date";
import { money, netOfInclusive, type Currency } from "../../common/money";
import { settleTenders, type TenderMethod } from "../settlement";
import type { TaxRule } from "../totals";

export interface PostedInvoice {
  readonly uid: string;
  /** ISO-8601 UTC. */
  readonly soldAt: string;
  readonly total: number;
  readonly taxAmount: number;
  readonly profit: number;
  readonly currency: Currency;
}

export interface PostedPayment {
  readonly invoiceUid: string;
  readonly method: string;
  readonly amount: number;
}

export interface DayFigure {
  /** The local calendar day, YYYY-MM-DD. */
  readonly day: string;
  readonly amount: number;
}

function perDay(invoices: readonly PostedInvoice[], amountOf: (invoice: PostedInvoice) => number): DayFigure[] {
  const days = new Map<string, number>();
  for (const invoice of invoices) {
    const day = localDate(new Date(invoice.soldAt));
    days.set(day, (days.get(day) ?? 0) + amountOf(invoice));
  }
  return [...days].sort(([a], [b]) => (a < b ? -1 : 1)).map(([day, amount]) => ({ day, amount }));
}

/** Σ invoice totals per day. */
export const salesPerDay = (invoices: readonly PostedInvoice[]): DayFigure[] => perDay(invoices, (i) => i.total);

/**
 * Σ invoice profit per day. An invoice without header tax in a shop whose prices include tax counted the
 * tax inside its total as profit; that tax is taken off again.
 */
export function profitPerDay(invoices: readonly PostedInvoice[], tax: TaxRule): DayFigure[] {
  return perDay(invoices, (invoice) => {
    if (invoice.taxAmount !== 0 || !tax.inclusive) return invoice.profit;
    const inside = invoice.total - netOfInclusive(money(invoice.total, invoice.currency), tax.ratePercent).amount;
    return invoice.profit - inside;
  });
}

/**
 * Takings per method, an empty method counted as "other"; the cash line is what stayed in the drawer: the
 * change of each invoice, recomputed from its total and payments, is taken off it. Largest first, then by
 * method.
 */
export function paymentsPerMethod(
  invoices: readonly PostedInvoice[],
  payments: readonly PostedPayment[],
): { method: string; amount: number }[] {
  const byMethod = new Map<string, number>();
  const add = (method: string, amount: number) => byMethod.set(method, (byMethod.get(method) ?? 0) + amount);
  for (const payment of payments) add(payment.method === "" ? "other" : payment.method, payment.amount);
  for (const invoice of invoices) {
    const own = payments.filter((p) => p.invoiceUid === invoice.uid);
    const { changeDue } = settleTenders({
      total: money(invoice.total, invoice.currency),
      tenders: own.map((p) => ({ method: p.method as TenderMethod, amount: money(p.amount, invoice.currency) })),
    });
    if (changeDue.amount > 0) add("cash", -changeDue.amount);
  }
  return [...byMethod]
    .map(([method, amount]) => ({ method, amount }))
    .sort((a, b) => b.amount - a.amount || (a.method < b.method ? -1 : a.method > b.method ? 1 : 0));
}
