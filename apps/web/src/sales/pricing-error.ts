/**
 * Misuse of the selling arithmetic (mixed currencies, fractional minor units, bad rates).
 * The screen never posts such a cart.
 */
export class PricingError extends Error {
  override readonly name = "PricingError";
}
