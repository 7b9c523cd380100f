// Start and end of offers and coupons. A date without a time covers that whole calendar day of the till;
// a text that is not a date never lets an offer run, so a damaged row gives nothing away.
import { localDate } from "../common/local-date";

const DATE_ONLY = /^\d{4}-\d{2}-\d{2}$/;

/** -1 before the moment, 0 within it, 1 after it; null when the text is not a date. */
function compareNow(now: Date, moment: string): number | null {
  if (DATE_ONLY.test(moment)) {
    const today = localDate(now);
    return today < moment ? -1 : today > moment ? 1 : 0;
  }
  const at = Date.parse(moment);
  if (Number.isNaN(at)) return null;
  return Math.sign(now.getTime() - at);
}

export function notStarted(startsAt: string | null, now: Date): boolean {
  if (startsAt === null) return false;
  const position = compareNow(now, startsAt);
  return position === null || position < 0;
}

export function ended(endsAt: string | null, now: Date): boolean {
  if (endsAt === null) return false;
  const position = compareNow(now, endsAt);
  return position === null || position > 0;
}

/** Orders start times, an offer without one first. */
export function startKey(startsAt: string | null): number {
  if (startsAt === null) return -Infinity;
  const at = Date.parse(startsAt);
  return Number.isNaN(at) ? Infinity : at;
}
