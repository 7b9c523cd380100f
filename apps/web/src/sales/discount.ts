import { BASIS_POINTS_PER_WHOLE, money, multiplyBasisPoints, PricingError, zero, type Money } from "../common/money";

export type Discount =
  | { readonly kind: "none" }
  | { readonly kind: "percent"; readonly basisPoints: number }
  | { readonly kind: "fixed"; readonly amount: Money };

export const NO_DISCOUNT: Discount = { kind: "none" };

export function fixedDiscount(amount: Money): Discount {
  return amount.amount === 0 ? NO_DISCOUNT : { kind: "fixed", amount };
}

/** What a discount takes off a base: never below zero, never more than the base. */
export function discountAmount(base: Money, discount: Discount): Money {
  let amount: Money;
  switch (discount.kind) {
    case "none":
      return zero(base.currency);
    case "percent":
      if (!Number.isInteger(discount.basisPoints) || discount.basisPoints < 0) {
        throw new PricingError(`discount basisPoints must be a whole number >= 0, got ${discount.basisPoints}`);
      }
      // Past 100 % the amount is the whole base anyway; capping first keeps the product in the safe range.
      amount = multiplyBasisPoints(base, Math.min(discount.basisPoints, BASIS_POINTS_PER_WHOLE));
      break;
    case "fixed":
      if (discount.amount.currency !== base.currency) {
        throw new PricingError(
          `fixed discount currency ${discount.amount.currency} does not match cart currency ${base.currency}`,
        );
      }
      if (!(discount.amount.amount >= 0)) {
        throw new PricingError(`fixed discount must be >= 0, got ${discount.amount.amount}`);
      }
      amount = discount.amount;
      break;
  }
  if (base.amount <= 0 || amount.amount <= 0) return zero(base.currency);
  return money(Math.min(amount.amount, base.amount), base.currency);
}
