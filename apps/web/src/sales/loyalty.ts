import type { BurnRequest } from "./cart";
import { money, PricingError, type Money } from "../common/money";

export interface LoyaltySettings {
  readonly enabled: boolean;
  readonly minorUnitsPerPoint: number;
  readonly pointValue: number;
  readonly minRedeemPoints: number;
}

export const LOYALTY_DEFAULTS: LoyaltySettings = {
  enabled: false,
  minorUnitsPerPoint: 100,
  pointValue: 1,
  minRedeemPoints: 0,
};

export type BurnRefusal = "disabled" | "no_points" | "empty_cart" | "nothing_to_burn" | "below_minimum";

export type BurnOutcome =
  | { readonly status: "burned"; readonly points: number; readonly value: Money }
  | { readonly status: "refused"; readonly reason: BurnRefusal };

/** A customer's points are the sum of their ledger's whole-number deltas. */
export function pointsHeld(deltas: readonly number[]): number {
  return deltas.reduce((sum, delta) => {
    if (!Number.isInteger(delta)) throw new PricingError(`loyalty points_delta must be an integer, got ${delta}`);
    return sum + delta;
  }, 0);
}

/** Spends points against the remainder R; never more than held, asked for, or R can absorb. */
export function burnPoints(
  settings: LoyaltySettings,
  request: BurnRequest,
  held: number,
  remainder: Money,
  hasLines: boolean,
): BurnOutcome {
  if (request !== "max" && (!Number.isInteger(request) || request < 0)) {
    throw new PricingError(`loyalty burn must be "max" or a whole number of points >= 0, got ${request}`);
  }
  const refuse = (reason: BurnRefusal): BurnOutcome => ({ status: "refused", reason });
  if (!settings.enabled) return refuse("disabled");
  if (held <= 0) return refuse("no_points");
  if (!hasLines) return refuse("empty_cart");
  const affordable = Math.floor(Math.max(0, remainder.amount) / settings.pointValue);
  const points = Math.min(request === "max" ? held : request, held, affordable);
  if (points <= 0) return refuse("nothing_to_burn");
  if (points < settings.minRedeemPoints) return refuse("below_minimum");
  return { status: "burned", points, value: money(points * settings.pointValue, remainder.currency) };
}

export function pointsEarned(settings: LoyaltySettings, grandTotal: Money): number {
  return settings.enabled && grandTotal.amount > 0 ? Math.floor(grandTotal.amount / settings.minorUnitsPerPoint) : 0;
}
