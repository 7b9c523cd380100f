import { QuantityError } from "../common/quantity";
import { PricingError } from "../common/money";

/** A refusal of the selling arithmetic, money or quantity, as opposed to a fault of the program. */
export function isPricingRefusal(error: unknown): boolean {
  return error instanceof PricingError || error instanceof QuantityError;
}
