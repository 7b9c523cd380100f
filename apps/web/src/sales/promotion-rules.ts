import type { Row } from "../local-db/statement-driver";
import type { Discount } from "./discount";
import { money, type Currency } from "../common/money";
import { readRow, type RowReading } from "./row-reading";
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

/** A discounts row; its value must be whole minor units or whole basis points, never below zero. */
export function readRule(row: Row): RowReading<PromotionRule> {
  return readRow("offer", row, (f) => ({
    uid: f.text("uid"),
    nameAr: f.text("name_ar"),
    nameEn: f.optionalText("name_en"),
    type: offerType(f.text("type")),
    value: f.whole("value", 0),
    appliesTo: scopeOf(f.text("applies_to")),
    targetUid: f.optionalText("target_uid"),
    minPurchase: f.whole("min_purchase"),
    startsAt: f.optionalText("starts_at"),
    endsAt: f.optionalText("ends_at"),
    isActive: f.flag("is_active"),
  }));
}

const scopeOf = (text: string): RuleScope => (text === "category" || text === "product" ? text : "all");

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
