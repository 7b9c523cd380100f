// The figures of the end-of-day and donations tabs: one day's sales, returns, payments, expenses and shifts
// with their variances, and charity vouchers per partner and tender method.
import type { CharityLine, DayShift } from "../local-db/repository/report-holdings-reads";
import type { ReportPeriodSales } from "../local-db/repository/report-reads";
import { overviewFigures, type OverviewFigures } from "./sales-figures";

export interface ShiftLine extends DayShift {
  /** Counted less expected cash; null while the shift is open or was closed without a count. */
  readonly variance: number | null;
}

export interface EndOfDayFigures {
  readonly day: string;
  readonly sales: OverviewFigures;
  readonly expenses: readonly { category: string; amount: number }[];
  readonly expensesTotal: number;
  readonly shifts: readonly ShiftLine[];
  readonly variancesTotal: number;
}

export interface DonationFigures {
  readonly lines: readonly CharityLine[];
  readonly total: number;
}

export function endOfDayFigures(
  day: string,
  sales: ReportPeriodSales,
  expenses: readonly { category: string; amount: number }[],
  shifts: readonly DayShift[],
): EndOfDayFigures {
  const lines = shifts.map((s) => ({
    ...s,
    variance: s.closingCash === null || s.expectedCash === null ? null : s.closingCash - s.expectedCash,
  }));
  return {
    day,
    sales: overviewFigures(sales),
    expenses,
    expensesTotal: expenses.reduce((sum, e) => sum + e.amount, 0),
    shifts: lines,
    variancesTotal: lines.reduce((sum, s) => sum + (s.variance ?? 0), 0),
  };
}

export function donationFigures(lines: readonly CharityLine[]): DonationFigures {
  return { lines, total: lines.reduce((sum, l) => sum + l.amount, 0) };
}
