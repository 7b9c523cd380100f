// Amounts and quantities as the user types them, read exactly: "7.5" is 750 minor units, "2.0004" is no quantity.
import { decimalOf, scaledInteger } from "../../common/decimal";

/** Minor units of a typed amount with at most two decimals, or null. */
export function typedMinor(text: string): number | null {
  const decimal = decimalOf(text.trim());
  const minor = decimal && scaledInteger(decimal, 2, true);
  return minor === null || minor === undefined || minor > BigInt(Number.MAX_SAFE_INTEGER) || minor < -BigInt(Number.MAX_SAFE_INTEGER) ? null : Number(minor);
}

/** A typed quantity with at most three decimals, or null. */
export function typedQty(text: string): number | null {
  const decimal = decimalOf(text.trim());
  const thousandths = decimal && scaledInteger(decimal, 3, true);
  if (thousandths === null || thousandths === undefined) return null;
  const qty = Number(thousandths) / 1000;
  return Number.isFinite(qty) && Math.abs(qty) < 1e12 ? qty : null;
}
