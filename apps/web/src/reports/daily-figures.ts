// A period's figure day by day, for the charts beside the reports' totals: each sale and return counted on
// the shop's calendar day it happened (in the till's time zone), and every day of the period present, those
// without sales as zero, so that the days sum to the period's own figure.
import { addDays, dayOfMoment, daysBetween } from "../common/local-date";
import type { ReportPeriodSales } from "../local-db/repository/report-reads";
import type { ReportPeriod } from "./period";

export interface DayFigure {
  /** YYYY-MM-DD. */
  readonly day: string;
  readonly value: number;
}

/** Longer periods are left without a chart: a bar per day would be thinner than a pixel. */
const MOST_CHARTED_DAYS = 366;

const noSales = (): ReportPeriodSales => ({ invoices: [], payments: [], returns: [] });

/** The period's sales of each day, by the day they happened on. */
function salesPerDay(sales: ReportPeriodSales): Map<string, ReportPeriodSales> {
  const days = new Map<string, ReportPeriodSales>();
  const of = (day: string) => days.get(day) ?? days.set(day, noSales()).get(day)!;
  const dayOfInvoice = new Map<string, string>();
  for (const invoice of sales.invoices) {
    const day = dayOfMoment(invoice.soldAt)!;
    dayOfInvoice.set(invoice.uid, day);
    of(day).invoices.push(invoice);
  }
  for (const payment of sales.payments) {
    const day = dayOfInvoice.get(payment.invoiceUid);
    if (day !== undefined) of(day).payments.push(payment);
  }
  for (const entry of sales.returns) of(dayOfMoment(entry.createdAt)!).returns.push(entry);
  return days;
}

/**
 * Every day of the period with the figure of its sales, first day first; null when the period is longer than
 * a chart can show.
 */
export function dailyFigures(
  period: ReportPeriod,
  sales: ReportPeriodSales,
  figure: (day: string, sales: ReportPeriodSales) => number,
): DayFigure[] | null {
  const length = daysBetween(period.fromDay, period.toDay);
  if (length === null || length < 0 || length >= MOST_CHARTED_DAYS) return null;
  const perDay = salesPerDay(sales);
  return Array.from({ length: length + 1 }, (_, n) => {
    const day = addDays(period.fromDay, n)!;
    return { day, value: figure(day, perDay.get(day) ?? noSales()) };
  });
}
