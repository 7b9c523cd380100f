import { decimalOf, scaledInteger } from "./decimal";
import { PricingError } from "./pricing-error";

/** Quantities are kept to three decimals. */
export const QTY_PLACES = 3;

/** Rounds a quantity to three decimals, half away from zero, by its decimal text (0.5005 → 0.501). */
export function roundQty(qty: number): number {
  const decimal = decimalOf(qty);
  if (!decimal) throw new PricingError(`quantity must be a finite number, got ${qty}`);
  const thousandths = scaledInteger(decimal, QTY_PLACES) as bigint;
  return Number(thousandths) / 10 ** QTY_PLACES || 0;
}
