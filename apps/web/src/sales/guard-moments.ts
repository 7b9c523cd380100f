import type { Money } from "../common/money";

/** Moments at the till that the owner wants to see later: removals, clears, overrides, discounts. */
export const GUARD_KINDS = [
  "cart_line_removed",
  "cart_cleared",
  "drawer_opened_no_sale",
  "price_override_refused",
  "discount_applied",
  "ticket_cancelled",
] as const;
export type GuardKind = (typeof GUARD_KINDS)[number];

export interface GuardMoment {
  readonly kind: GuardKind;
  readonly productUid?: string | null;
  readonly tableOrderUid?: string | null;
  readonly qty?: number | null;
  readonly amount?: Money | null;
  readonly reason?: string | null;
}
