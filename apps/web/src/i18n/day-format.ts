// A calendar day as people of each language write it (Arabic day/month/year, English month/day/year),
// with Latin digits. Written and read left to right, so no page direction reorders its parts.
import { latinDigits } from "@wendrilo/ui";
import { isCalendarDay } from "../common/local-date";
import { language, normaliseLanguage } from "./languages";

export type DayPart = "day" | "month" | "year";

const orders = new Map<string, DayPart[]>();

/** The order of day, month and year in the language's short dates. */
export function dayOrder(languageCode: string): DayPart[] {
  const locale = language(normaliseLanguage(languageCode)).numberLocale;
  let order = orders.get(locale);
  if (order === undefined) {
    const parts = new Intl.DateTimeFormat(locale, { day: "2-digit", month: "2-digit", year: "numeric" }).formatToParts(new Date(2000, 0, 31));
    order = parts.flatMap((part) => (part.type === "day" || part.type === "month" || part.type === "year" ? [part.type] : []));
    orders.set(locale, order);
  }
  return order;
}

/** "16/12/2026" for an Arabic screen, "12/16/2026" for an English one; "" for a text that is no day. */
export function writeDay(day: string, languageCode: string, withYear = true): string {
  if (!isCalendarDay(day)) return "";
  const parts: Record<DayPart, string> = { year: day.slice(0, 4), month: day.slice(5, 7), day: day.slice(8, 10) };
  return dayOrder(languageCode)
    .filter((part) => withYear || part !== "year")
    .map((part) => parts[part])
    .join("/");
}


/**
 * The day typed in the language's order (any non-digit separates the parts; Arabic-Indic digits count),
 * or written YYYY-MM-DD; null when it is no calendar day.
 */
export function readDay(text: string, languageCode: string): string | null {
  if (text.length > 40) return null;
  const groups = latinDigits(text).trim().split(/\D+/).filter((group) => group !== "");
  if (groups.length !== 3) return null;
  const parts: Partial<Record<DayPart, string>> = {};
  const order: DayPart[] = groups[0]!.length === 4 ? ["year", "month", "day"] : dayOrder(languageCode);
  order.forEach((part, i) => (parts[part] = groups[i]));
  const { year, month, day } = parts as Record<DayPart, string>;
  if (year.length !== 4 || month.length > 2 || day.length > 2) return null;
  const written = `${year}-${month.padStart(2, "0")}-${day.padStart(2, "0")}`;
  return isCalendarDay(written) ? written : null;
}
