// Dates and times as people read them: the till's own time zone (a stored UTC stamp is converted), the day
// written as the day fields write it, the time in the language's clock, Latin digits throughout.
import { isCalendarDay, localDate } from "../common/local-date";
import { writeDay } from "./day-format";
import { language, normaliseLanguage } from "./languages";

const clocks = new Map<string, Intl.DateTimeFormat>();

// Bidirectional marks some locales put around their parts; the shown text is isolated as one run instead.
const MARKS = /[\u061c\u200e\u200f]/g;

function clockOf(languageCode: string, seconds: boolean): Intl.DateTimeFormat {
  const locale = language(normaliseLanguage(languageCode)).numberLocale;
  const key = `${locale}\u0000${seconds}`;
  let clock = clocks.get(key);
  if (clock === undefined) {
    clock = new Intl.DateTimeFormat(locale, { hour: "numeric", minute: "2-digit", ...(seconds ? { second: "2-digit" } : {}) });
    clocks.set(key, clock);
  }
  return clock;
}

/** A moment as a stamp text (ISO 8601) or milliseconds since 1970; null for anything that names no moment. */
export function momentOf(at: string | number | Date | null | undefined): Date | null {
  if (at === null || at === undefined) return null;
  const moment = at instanceof Date ? at : new Date(typeof at === "string" ? Date.parse(at) : at);
  return Number.isFinite(moment.getTime()) ? moment : null;
}

/** The calendar day of a stamp on this till (or a day written YYYY-MM-DD as it is); "" when it is neither. */
export function formatDate(at: string | number | Date | null | undefined, languageCode: string): string {
  if (isCalendarDay(at)) return writeDay(at, languageCode);
  const moment = momentOf(at);
  return moment === null ? "" : writeDay(localDate(moment), languageCode);
}

/** The time of day of a stamp on this till; "" when it names no moment (a day alone has no time). */
export function formatTime(at: string | number | Date | null | undefined, languageCode: string, options: { seconds?: boolean } = {}): string {
  const moment = isCalendarDay(at) ? null : momentOf(at);
  return moment === null ? "" : clockOf(languageCode, options.seconds ?? false).format(moment).replace(MARKS, "");
}

/** Day and time of a stamp on this till (a day written YYYY-MM-DD is that day alone); "" when it names no moment. */
export function formatDateTime(at: string | number | Date | null | undefined, languageCode: string, options: { seconds?: boolean } = {}): string {
  if (isCalendarDay(at)) return writeDay(at, languageCode);
  const moment = momentOf(at);
  return moment === null ? "" : `${formatDate(moment, languageCode)} ${formatTime(moment, languageCode, options)}`;
}
