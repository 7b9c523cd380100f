// A report's period: whole local calendar days, as UTC bounds for rows stamped with a moment.
import { localDate } from "../common/local-date";

export interface ReportPeriod {
  /** ISO-8601 UTC, from inclusive, to exclusive. */
  readonly from: string;
  readonly to: string;
  /** Local calendar days YYYY-MM-DD, both inclusive. */
  readonly fromDay: string;
  readonly toDay: string;
}

const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

function midnightOf(day: string): Date | null {
  const match = DAY.exec(day);
  if (!match) return null;
  const [year, month, date] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const midnight = new Date(year, month - 1, date);
  return localDate(midnight) === day ? midnight : null;
}

/** The days from one to the other, or null when either is no calendar day or they are out of order. */
export function periodOfDays(fromDay: string, toDay: string): ReportPeriod | null {
  const start = midnightOf(fromDay);
  const last = midnightOf(toDay);
  if (!start || !last || last < start) return null;
  const end = new Date(last.getFullYear(), last.getMonth(), last.getDate() + 1);
  return { from: start.toISOString(), to: end.toISOString(), fromDay, toDay };
}

export type PeriodKind = "today" | "week" | "month" | "year";

/** Today, or the days back to the start of this week (Saturday), month or year. */
export function periodOf(kind: PeriodKind, now: Date = new Date()): ReportPeriod {
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  const start =
    kind === "week"
      ? new Date(today.getFullYear(), today.getMonth(), today.getDate() - ((today.getDay() + 1) % 7))
      : kind === "month"
        ? new Date(today.getFullYear(), today.getMonth(), 1)
        : kind === "year"
          ? new Date(today.getFullYear(), 0, 1)
          : today;
  return periodOfDays(localDate(start), localDate(today))!;
}
