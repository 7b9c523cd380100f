// The shop's calendar day: a day, period or date people see, enter or compare is a whole day of the
// till's own time zone, never the UTC day. Rows stamped with a moment are found through the moments
// that bound such days.

const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;
const DAY_MS = 86_400_000;
const pad = (n: number) => String(n).padStart(2, "0");

/** The local calendar date of the moment, written YYYY-MM-DD. */
export function localDate(now: Date = new Date()): string {
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

/** The first moment of a calendar day on this till, or null when the text is no such day. */
export function startOfDay(day: string): Date | null {
  const match = DAY.exec(day);
  if (!match) return null;
  const start = new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
  return localDate(start) === day ? start : null;
}

/** The first moment of the till's day that holds the moment. */
export const todayStart = (now: Date): Date => startOfDay(localDate(now))!;

/** Whether the text is a real calendar day written YYYY-MM-DD. */
export const isCalendarDay = (text: unknown): text is string => typeof text === "string" && calendarNumber(text) !== null;

// Days counted from 1970-01-01 as plain calendar arithmetic: no time zone takes part.
function calendarNumber(day: string): number | null {
  const match = DAY.exec(day);
  if (!match) return null;
  const at = Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
  return new Date(at).toISOString().slice(0, 10) === day ? at / DAY_MS : null;
}

/** The calendar day n days after (or before, for negative n) the given one, or null when it is no day. */
export function addDays(day: string, n: number): string | null {
  const number = calendarNumber(day);
  return number === null ? null : new Date((number + n) * DAY_MS).toISOString().slice(0, 10);
}

/** Whole days from one calendar day to the other, or null when either is no day. */
export function daysBetween(from: string, to: string): number | null {
  const [a, b] = [calendarNumber(from), calendarNumber(to)];
  return a === null || b === null ? null : b - a;
}

/** The day of the week of a calendar day, 0 for Sunday. */
export function weekdayOf(day: string): number | null {
  const number = calendarNumber(day);
  return number === null ? null : new Date(number * DAY_MS).getUTCDay();
}

/** The calendar day on this till that holds the stamped moment, or null when the text is no moment. */
export function dayOfMoment(stamp: string): string | null {
  const at = Date.parse(stamp);
  return Number.isNaN(at) ? null : localDate(new Date(at));
}

export interface DayBounds {
  /** ISO-8601 UTC moments: from inclusive, to exclusive. */
  readonly from: string;
  readonly to: string;
}

/** The first moment after a calendar day on this till (the start of the next one), or null when it is no day. */
export function endOfDay(day: string): Date | null {
  const next = addDays(day, 1);
  return next === null ? null : startOfDay(next);
}

/** The moments that hold the days from one to the other, both included; null when either is no day or they are out of order. */
export function dayBounds(fromDay: string, toDay: string): DayBounds | null {
  const start = startOfDay(fromDay);
  const end = endOfDay(toDay);
  if (!start || !end || end <= start) return null;
  return { from: start.toISOString(), to: end.toISOString() };
}
