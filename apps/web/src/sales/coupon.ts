import type { Row } from "../local-db/statement-driver";
import { discountAmount } from "./discount";
import type { Money } from "../common/money";
import { offerDiscount, offerType } from "./promotion-rules";
import { readRow, type RowReading } from "./row-reading";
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

/** A coupons row; its value is checked as an offer's is. */
export function readCoupon(row: Row): RowReading<Coupon> {
  return readRow("coupon", row, (f) => ({
    uid: f.text("uid"),
    code: f.text("code"),
    type: offerType(f.text("type")),
    value: f.whole("value", 0),
    minPurchase: f.whole("min_purchase"),
    maxUses: f.whole("max_uses"),
    usedCount: f.whole("used_count"),
    startsAt: f.optionalText("starts_at"),
    endsAt: f.optionalText("ends_at"),
    isActive: f.flag("is_active"),
  }));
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
