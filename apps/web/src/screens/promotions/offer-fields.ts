// The typed terms of an offer: a percentage ("10" or "12.5") or an amount ("5.00"), a minimum and dates.
import { percentToBasisPoints } from "../../common/decimal";
import { minorFromText } from "../sales/payment-model";
import type { OfferType } from "../../promotions/promotion-writes";

export interface TermsForm {
  type: OfferType;
  value: string;
  minPurchase: string;
  startsOn: string;
  endsOn: string;
  isActive: boolean;
}

export const EMPTY_TERMS: TermsForm = { type: "percentage", value: "", minPurchase: "0", startsOn: "", endsOn: "", isActive: true };

// A day is kept as the calendar day itself: the till reads it as that whole day of its own time zone.
const day = (text: string) => (text === "" ? null : text);

/** The terms as the store takes them, or null when the value or the minimum cannot be read. */
export function termsOf(form: TermsForm) {
  const value = form.type === "percentage" ? percentToBasisPoints(form.value.trim()) : minorFromText(form.value);
  const minPurchase = form.minPurchase.trim() === "" ? 0 : minorFromText(form.minPurchase);
  if (value === null || minPurchase === null) return null;
  return { type: form.type, value, minPurchase, startsAt: day(form.startsOn), endsAt: day(form.endsOn), isActive: form.isActive };
}
