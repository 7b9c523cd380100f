// Start and end of offers and coupons. The offers screen keeps a calendar day (YYYY-MM-DD): it covers
// that whole day of the till. Earlier versions kept the same days as the UTC stamps of their first and
// last moment, and synced rows may still hold them: a start at T00:00:00.000Z or an end at
// T23:59:59.999Z is read as that calendar day too. Any other stamp is a moment. A text that is neither
// never lets an offer run, so a damaged row gives nothing away.
import { isCalendarDay, localDate, startOfDay } from "../common/local-date";

export type Edge = "start" | "end";

const WHOLE_DAY_STAMP: Record<Edge, RegExp> = {
  start: /^(\d{4}-\d{2}-\d{2})T00:00:00(?:\.000)?Z$/,
  end: /^(\d{4}-\d{2}-\d{2})T23:59:59(?:\.999)?Z$/,
};

type Bound = { readonly day: string } | { readonly moment: number };

/** A stored bound as a whole calendar day or a moment; null when it is neither. */
function readBound(stored: string, edge: Edge): Bound | null {
  const day = WHOLE_DAY_STAMP[edge].exec(stored)?.[1] ?? stored;
  if (isCalendarDay(day)) return { day };
  if (/^\d{4}-\d{2}-\d{2}$/.test(stored)) return null;
  const moment = Date.parse(stored);
  return Number.isNaN(moment) ? null : { moment };
}

/** The till's calendar day of a stored bound, as the offers form shows it; "" when it is no date. */
export function boundDay(stored: string | null, edge: Edge): string {
  const bound = stored === null ? null : readBound(stored, edge);
  return bound === null ? "" : "day" in bound ? bound.day : localDate(new Date(bound.moment));
}

/** Whether a stored bound can be read as a day or a moment. */
export const readableBound = (stored: string, edge: Edge): boolean => readBound(stored, edge) !== null;

/** -1 before the bound, 0 within it, 1 after it; null when the text is not a date. */
function compareNow(now: Date, stored: string, edge: Edge): number | null {
  const bound = readBound(stored, edge);
  if (bound === null) return null;
  if ("moment" in bound) return Math.sign(now.getTime() - bound.moment);
  const today = localDate(now);
  return today < bound.day ? -1 : today > bound.day ? 1 : 0;
}

export function notStarted(startsAt: string | null, now: Date): boolean {
  if (startsAt === null) return false;
  const position = compareNow(now, startsAt, "start");
  return position === null || position < 0;
}

export function ended(endsAt: string | null, now: Date): boolean {
  if (endsAt === null) return false;
  const position = compareNow(now, endsAt, "end");
  return position === null || position > 0;
}

/** Orders start times, an offer without one first. */
export function startKey(startsAt: string | null): number {
  if (startsAt === null) return -Infinity;
  const bound = readBound(startsAt, "start");
  return bound === null ? Infinity : "day" in bound ? startOfDay(bound.day)!.getTime() : bound.moment;
}
