import { QuantityError } from "../common/quantity";

/**
 * Misuse of the selling arithmetic (mixed currencies, fractional minor units, bad rates).
 * The screen never posts such a cart.
 */
export class PricingError extends Error {
  override readonly name = "PricingError";
}

/** A refusal of the selling arithmetic, money or quantity, as opposed to a fault of the program. */
export function isPricingRefusal(error: unknown): boolean {
  return error instanceof PricingError || error instanceof QuantityError;
}
