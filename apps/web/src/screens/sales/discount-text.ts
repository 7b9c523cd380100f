import { percentToBasisPoints } from "../../common/decimal";
import { NO_DISCOUNT, type Discount } from "../../sales/discount";

// A percentage as typed ("10", "12.5"); 0 takes the discount away; anything else is no discount.
export function percentDiscount(text: string): Discount | null {
  const trimmed = text.trim();
  if (!/^\d{1,3}(?:\.\d{1,2})?$/.test(trimmed)) return null;
  const basisPoints = percentToBasisPoints(trimmed);
  if (basisPoints === null || basisPoints > 10_000) return null;
  return basisPoints === 0 ? NO_DISCOUNT : { kind: "percent", basisPoints };
}
