// The promotions plan: shop offers per line and shop-wide, the coupon, the manual invoice discount and the
// loyalty burn, folded into one invoice discount before the final totals.
import type { BurnRequest, CartLine } from "./cart";
import { applyCoupon, type Coupon, type CouponOutcome } from "./coupon";
import { discountAmount, fixedDiscount, type Discount } from "./discount";
import { burnPoints, pointsEarned, type BurnOutcome, type LoyaltySettings } from "./loyalty";
import { money, type Currency, type Money } from "../common/money";
import { offerDiscount, ruleIsLive, type PromotionRule, type RuleScope } from "./promotion-rules";
import { startKey } from "./schedule";
import { computeTotals, lineFigures, type PricedLine, type TaxRule, type TotalsResult } from "./totals";

export type PlanLine = PricedLine & Pick<CartLine, "categoryUid">;

export interface PlanInput {
  readonly currency: Currency;
  readonly lines: readonly PlanLine[];
  /** Live rows of the discounts table, in uid order. */
  readonly rules: readonly PromotionRule[];
  readonly now: Date;
  readonly tax: TaxRule;
  readonly manualInvoiceDiscount: Discount;
  readonly coupon: { readonly code: string; readonly coupons: readonly Coupon[] } | null;
  /** Only when a customer is chosen. */
  readonly loyalty: {
    readonly settings: LoyaltySettings;
    readonly pointsHeld: number;
    readonly burnRequest: BurnRequest | null;
  } | null;
}

export interface Award {
  readonly rule: PromotionRule;
  readonly amount: Money;
}

export interface PlanResult extends TotalsResult {
  /** The offer awarded on each line, in line order. */
  readonly lineAwards: readonly (Award | null)[];
  readonly shopWide: Award | null;
  readonly coupon: CouponOutcome | null;
  readonly manualInvoiceDiscount: Money;
  readonly burn: BurnOutcome | null;
  /** Offers, coupon, manual discount and burn as the one fixed discount the totals took. */
  readonly invoiceDiscount: Discount;
  readonly pointsEarned: number;
}

const SCOPE_RANK: Record<RuleScope, number> = { product: 0, category: 1, all: 2 };

/** Larger award first; on a tie the narrower scope, then the earlier start, then the smaller uid. */
function better(a: Award, b: Award): boolean {
  if (a.amount.amount !== b.amount.amount) return a.amount.amount > b.amount.amount;
  const scope = SCOPE_RANK[a.rule.appliesTo] - SCOPE_RANK[b.rule.appliesTo];
  if (scope !== 0) return scope < 0;
  const aStart = startKey(a.rule.startsAt);
  const bStart = startKey(b.rule.startsAt);
  if (aStart !== bStart) return aStart < bStart;
  return a.rule.uid < b.rule.uid;
}

function bestAward(rules: readonly PromotionRule[], base: Money): Award | null {
  let best: Award | null = null;
  for (const rule of rules) {
    const amount = discountAmount(base, offerDiscount(rule.type, rule.value, base.currency));
    if (amount.amount === 0) continue;
    const award = { rule, amount };
    if (best === null || better(award, best)) best = award;
  }
  return best;
}

function targets(rule: PromotionRule, line: PlanLine): boolean {
  if (rule.appliesTo === "product") return line.productUid !== null && rule.targetUid === line.productUid;
  if (rule.appliesTo === "category") return line.categoryUid !== null && rule.targetUid === line.categoryUid;
  return false;
}

export function planPromotions(input: PlanInput): PlanResult {
  const { currency, now } = input;
  const grossOf = (line: PlanLine) => lineFigures(line, currency).gross;
  const grossSubtotal = input.lines.reduce((sum, line) => sum + grossOf(line).amount, 0);
  const live = input.rules.filter((rule) => ruleIsLive(rule, grossSubtotal, now));

  const lineAwards = input.lines.map((line) =>
    line.lineDiscount.kind === "none"
      ? bestAward(
          live.filter((rule) => targets(rule, line)),
          grossOf(line),
        )
      : null,
  );
  const lines = input.lines.map((line, i) => {
    const award = lineAwards[i];
    return award ? { ...line, lineDiscount: fixedDiscount(award.amount) } : line;
  });
  const lineDiscounts = lines.reduce((sum, line) => sum + lineFigures(line, currency).discount.amount, 0);

  const remainderU = money(grossSubtotal - lineDiscounts, currency);
  const shopWide = bestAward(
    live.filter((rule) => rule.appliesTo === "all"),
    remainderU,
  );
  const remainderF = money(remainderU.amount - (shopWide?.amount.amount ?? 0), currency);

  const hasLines = lines.length > 0;
  const coupon = input.coupon ? applyCoupon(input.coupon.code, input.coupon.coupons, remainderF, hasLines, now) : null;
  const couponAmount = coupon?.status === "applied" ? coupon.amount.amount : 0;

  const beforeManual = money(remainderF.amount - couponAmount, currency);
  const manualInvoiceDiscount = discountAmount(beforeManual, input.manualInvoiceDiscount);
  const remainderR = money(beforeManual.amount - manualInvoiceDiscount.amount, currency);

  const loyalty = input.loyalty;
  const burn =
    loyalty && loyalty.burnRequest !== null
      ? burnPoints(loyalty.settings, loyalty.burnRequest, loyalty.pointsHeld, remainderR, hasLines)
      : null;
  const burnValue = burn?.status === "burned" ? burn.value.amount : 0;

  const invoiceDiscount = fixedDiscount(
    money((shopWide?.amount.amount ?? 0) + couponAmount + manualInvoiceDiscount.amount + burnValue, currency),
  );
  const result = computeTotals({ currency, lines, invoiceDiscount, tax: input.tax });
  return {
    ...result,
    lineAwards,
    shopWide,
    coupon,
    manualInvoiceDiscount,
    burn,
    invoiceDiscount,
    pointsEarned: loyalty ? pointsEarned(loyalty.settings, result.totals.grandTotal) : 0,
  };
}
