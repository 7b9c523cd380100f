// The typed terms of an offer: a percentage ("10" or "12.5") or an amount ("5.00"), a minimum and dates.
import { percentToBasisPoints } from "../../common/decimal";
import { NO_FIGURE, formatMinor, formatPercent } from "../../i18n/number-format";
import { boundDay } from "../../sales/schedule";
import { minorFromText, textOfMinor } from "../sales/payment-model";
import type { OfferType } from "../../promotions/promotion-writes";

export interface TermsForm {
  type: OfferType;
  value: string;
  minPurchase: string;
  startsOn: string;
  endsOn: string;
  isActive: boolean;
}

export const EMPTY_TERMS: TermsForm = { type: "percentage", value: "", minPurchase: "0.00", startsOn: "", endsOn: "", isActive: true };

// A day is kept as the calendar day itself: the till reads it as that whole day of its own time zone.
const day = (text: string) => (text === "" ? null : text);
const text = (value: unknown) => (typeof value === "string" ? value : "");

/** The terms as the store takes them, or null when the value or the minimum cannot be read. */
export function termsOf(form: TermsForm) {
  const value = form.type === "percentage" ? percentToBasisPoints(form.value.trim()) : minorFromText(form.value);
  const minPurchase = form.minPurchase.trim() === "" ? 0 : minorFromText(form.minPurchase);
  if (value === null || minPurchase === null) return null;
  return { type: form.type, value, minPurchase, startsAt: day(form.startsOn), endsAt: day(form.endsOn), isActive: form.isActive };
}

/** The shared terms of a stored offer as the form shows them: amounts as money, a percentage as its percent. */
export function formOfRow(row: Record<string, unknown>): TermsForm {
  const value = Number(row.value);
  const min = Number(row.min_purchase);
  return {
    type: row.type === "fixed" ? "fixed" : "percentage",
    value: Number.isSafeInteger(value) ? (row.type === "fixed" ? textOfMinor(value) : String(value / 100)) : "",
    minPurchase: Number.isSafeInteger(min) ? textOfMinor(min) : "0.00",
    startsOn: boundDay(text(row.starts_at) || null, "start"),
    endsOn: boundDay(text(row.ends_at) || null, "end"),
    isActive: row.is_active !== 0,
  };
}

/** "10%" for a percentage kept in basis points, the amount for a fixed one kept in minor units. */
export function offerValueText(row: Record<string, unknown>, language: string): string {
  const value = Number(row.value);
  if (!Number.isSafeInteger(value)) return NO_FIGURE;
  return row.type === "fixed" ? formatMinor(value, language) : formatPercent(value / 100, language);
}
