import type { Discount } from "./discount";
import { money, type Currency } from "./money";
import { ended, notStarted } from "./schedule";

export type RuleScope = "all" | "category" | "product";

/** A shop offer (table discounts). A fixed value is minor units, a percentage value basis points. */
export interface PromotionRule {
  readonly uid: string;
  readonly nameAr: string;
  readonly nameEn: string | null;
  readonly type: "fixed" | "percentage";
  readonly value: number;
  readonly appliesTo: RuleScope;
  readonly targetUid: string | null;
  readonly minPurchase: number;
  readonly startsAt: string | null;
  readonly endsAt: string | null;
  readonly isActive: boolean;
}

export interface DiscountRow {
  readonly uid: string;
  readonly name_ar: string;
  readonly name_en: string | null;
  readonly type: string;
  readonly value: number;
  readonly applies_to: string;
  readonly target_uid: string | null;
  readonly min_purchase: number;
  readonly starts_at: string | null;
  readonly ends_at: string | null;
  readonly is_active: number;
}

export function ruleFromRow(row: DiscountRow): PromotionRule {
  return {
    uid: row.uid,
    nameAr: row.name_ar,
    nameEn: row.name_en,
    type: offerType(row.type),
    value: row.value,
    appliesTo: row.applies_to === "category" || row.applies_to === "product" ? row.applies_to : "all",
    targetUid: row.target_uid,
    minPurchase: row.min_purchase,
    startsAt: row.starts_at,
    endsAt: row.ends_at,
    isActive: row.is_active === 1,
  };
}

export function offerType(text: string): "fixed" | "percentage" {
  return text === "fixed" ? "fixed" : "percentage";
}

export function offerDiscount(type: "fixed" | "percentage", value: number, currency: Currency): Discount {
  return type === "fixed" ? { kind: "fixed", amount: money(value, currency) } : { kind: "percent", basisPoints: value };
}

export function ruleIsLive(rule: PromotionRule, grossSubtotal: number, now: Date): boolean {
  return (
    rule.isActive && !notStarted(rule.startsAt, now) && !ended(rule.endsAt, now) && grossSubtotal >= rule.minPurchase
  );
}
