import { discountAmount } from "./discount";
import type { Money } from "./money";
import { offerDiscount, offerType } from "./promotion-rules";
import { ended, notStarted } from "./schedule";

export interface Coupon {
  readonly uid: string;
  readonly code: string;
  readonly type: "fixed" | "percentage";
  readonly value: number;
  readonly minPurchase: number;
  /** 0 means unlimited. */
  readonly maxUses: number;
  readonly usedCount: number;
  readonly startsAt: string | null;
  readonly endsAt: string | null;
  readonly isActive: boolean;
}

export interface CouponRow {
  readonly uid: string;
  readonly code: string;
  readonly type: string;
  readonly value: number;
  readonly min_purchase: number;
  readonly max_uses: number;
  readonly used_count: number;
  readonly starts_at: string | null;
  readonly ends_at: string | null;
  readonly is_active: number;
}

export function couponFromRow(row: CouponRow): Coupon {
  return {
    uid: row.uid,
    code: row.code,
    type: offerType(row.type),
    value: row.value,
    minPurchase: row.min_purchase,
    maxUses: row.max_uses,
    usedCount: row.used_count,
    startsAt: row.starts_at,
    endsAt: row.ends_at,
    isActive: row.is_active === 1,
  };
}

export type CouponRefusal =
  "unknown_code" | "inactive" | "not_started" | "expired" | "exhausted" | "empty_cart" | "below_minimum";

export type CouponOutcome =
  | { readonly status: "applied"; readonly coupon: Coupon; readonly amount: Money }
  | { readonly status: "refused"; readonly reason: CouponRefusal };

/** Codes are typed loosely: " save 10 " is SAVE10. */
export function normalizeCouponCode(code: string): string {
  return code.replace(/\s+/g, "").toUpperCase();
}

/** The coupon on what is left after the offers (F), refused for the first reason that holds. */
export function applyCoupon(
  code: string,
  coupons: readonly Coupon[],
  remainder: Money,
  hasLines: boolean,
  now: Date,
): CouponOutcome {
  const wanted = normalizeCouponCode(code);
  const coupon = coupons.find((c) => normalizeCouponCode(c.code) === wanted);
  const refuse = (reason: CouponRefusal): CouponOutcome => ({ status: "refused", reason });
  if (wanted === "" || !coupon) return refuse("unknown_code");
  if (!coupon.isActive) return refuse("inactive");
  if (notStarted(coupon.startsAt, now)) return refuse("not_started");
  if (ended(coupon.endsAt, now)) return refuse("expired");
  if (coupon.maxUses > 0 && coupon.usedCount >= coupon.maxUses) return refuse("exhausted");
  if (!hasLines) return refuse("empty_cart");
  if (remainder.amount < coupon.minPurchase) return refuse("below_minimum");
  return {
    status: "applied",
    coupon,
    amount: discountAmount(remainder, offerDiscount(coupon.type, coupon.value, remainder.currency)),
  };
}
