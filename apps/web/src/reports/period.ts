// A report's period: whole calendar days of the shop, as UTC bounds for rows stamped with a moment.
import { addDays, dayBounds, localDate, weekdayOf } from "../common/local-date";

export interface ReportPeriod {
  /** ISO-8601 UTC, from inclusive, to exclusive. */
  readonly from: string;
  readonly to: string;
  /** Local calendar days YYYY-MM-DD, both inclusive. */
  readonly fromDay: string;
  readonly toDay: string;
}

/** The days from one to the other, or null when either is no calendar day or they are out of order. */
export function periodOfDays(fromDay: string, toDay: string): ReportPeriod | null {
  const bounds = dayBounds(fromDay, toDay);
  return bounds && { ...bounds, fromDay, toDay };
}

export type PeriodKind = "today" | "week" | "month" | "year";

/** Today, or the days back to the start of this week (Saturday), month or year. */
export function periodOf(kind: PeriodKind, now: Date = new Date()): ReportPeriod {
  const today = localDate(now);
  const start =
    kind === "week"
      ? addDays(today, -((weekdayOf(today)! + 1) % 7))!
      : kind === "month"
        ? `${today.slice(0, 7)}-01`
        : kind === "year"
          ? `${today.slice(0, 4)}-01-01`
          : today;
  return periodOfDays(start, today)!;
}

/** The shop's day before the moment's, as a one-day period. */
export function yesterdayOf(now: Date): ReportPeriod {
  const day = addDays(localDate(now), -1)!;
  return periodOfDays(day, day)!;
}
