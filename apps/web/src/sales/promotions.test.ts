import { describe, expect, it } from "vitest";
import type { Coupon } from "./coupon";
import { NO_DISCOUNT } from "./discount";
import { LOYALTY_DEFAULTS } from "./loyalty";
import { money } from "../common/money";
import type { PromotionRule } from "./promotion-rules";
import { planPromotions, type PlanInput, type PlanLine } from "./promotions";

const sar = (amount: number) => money(amount, "SAR");
const now = new Date("2025-03-10T12:00:00Z");

function line(productUid: string, price: number, qty = 1, categoryUid: string | null = "drinks"): PlanLine {
  return {
    productUid,
    categoryUid,
    unitUid: null,
    unitName: null,
    qty,
    unitPrice: sar(price),
    costPrice: sar(0),
    lineDiscount: NO_DISCOUNT,
  };
}

function rule(uid: string, extra: Partial<PromotionRule>): PromotionRule {
  return {
    uid,
    nameAr: uid,
    nameEn: null,
    type: "percentage",
    value: 1000,
    appliesTo: "all",
    targetUid: null,
    minPurchase: 0,
    startsAt: null,
    endsAt: null,
    isActive: true,
    ...extra,
  };
}

function coupon(extra: Partial<Coupon>): Coupon {
  return {
    uid: "c1",
    code: "SAVE10",
    type: "percentage",
    value: 1000,
    minPurchase: 0,
    maxUses: 0,
    usedCount: 0,
    startsAt: null,
    endsAt: null,
    isActive: true,
    ...extra,
  };
}

function plan(extra: Partial<PlanInput>) {
  return planPromotions({
    currency: "SAR",
    lines: [line("tea", 1000)],
    rules: [],
    now,
    tax: { ratePercent: 0, inclusive: false },
    manualInvoiceDiscount: NO_DISCOUNT,
    coupon: null,
    loyalty: null,
    ...extra,
  });
}

describe("shop offers", () => {
  it("awards each line its best rule, the product rule winning a tie with the category rule", () => {
    const result = plan({
      lines: [line("tea", 1000), line("cake", 500, 2, "bakery")],
      rules: [
        rule("a-category", { appliesTo: "category", targetUid: "drinks", type: "fixed", value: 100 }),
        rule("b-product", { appliesTo: "product", targetUid: "tea", value: 1000 }),
        rule("c-small", { appliesTo: "product", targetUid: "cake", value: 500 }),
        rule("d-bigger", { appliesTo: "category", targetUid: "bakery", type: "fixed", value: 60 }),
      ],
    });
    expect(result.lineAwards.map((a) => a && [a.rule.uid, a.amount.amount])).toEqual([
      ["b-product", 100],
      ["d-bigger", 60],
    ]);
    expect(result.totals.lineDiscountTotal).toEqual(sar(160));
  });

  it.each([
    ["the earlier start", [rule("z", { startsAt: "2025-01-01" }), rule("y", { startsAt: "2025-02-01" })], "z"],
    ["no start over a start", [rule("z", { startsAt: "2025-01-01" }), rule("y", {})], "y"],
    ["the smaller uid", [rule("z", {}), rule("y", {})], "y"],
  ])("breaks a tie of shop-wide rules by %s", (_, rules, winner) => {
    expect(plan({ rules }).shopWide?.rule.uid).toBe(winner);
  });

  it.each([
    ["inactive", { isActive: false }],
    ["not started", { startsAt: "2025-03-11" }],
    ["ended", { endsAt: "2025-03-09T00:00:00Z" }],
    ["below its minimum", { minPurchase: 1001 }],
    ["with a start that is not a date", { startsAt: "soon" }],
  ])("skips a rule that is %s", (_, extra) => {
    expect(plan({ rules: [rule("r", extra)] }).shopWide).toBeNull();
  });

  it("keeps a manual line discount and gives the shop-wide rule what remains", () => {
    const manual = { ...line("tea", 1000), lineDiscount: { kind: "fixed" as const, amount: sar(200) } };
    const result = plan({
      lines: [manual, line("cake", 1000)],
      rules: [rule("tea-offer", { appliesTo: "product", targetUid: "tea", value: 5000 }), rule("all", { value: 1000 })],
    });
    expect(result.lineAwards).toEqual([null, null]);
    expect(result.shopWide?.amount).toEqual(sar(180));
    expect(result.totals).toMatchObject({
      lineDiscountTotal: sar(200),
      invoiceDiscountTotal: sar(180),
      grandTotal: sar(1620),
    });
  });
});

describe("coupons", () => {
  it.each<[string, Partial<Coupon>, string, number | string]>([
    ["a code typed loosely", {}, " save 10 ", 100],
    ["an unlimited coupon however often used", { maxUses: 0, usedCount: 1e6 }, "SAVE10", 100],
    ["an unknown code", {}, "SAVE11", "unknown_code"],
    ["an inactive coupon", { isActive: false }, "SAVE10", "inactive"],
    ["a coupon not started", { startsAt: "2025-03-11T00:00:00Z" }, "SAVE10", "not_started"],
    ["an expired coupon", { endsAt: "2025-03-09" }, "SAVE10", "expired"],
    ["a used-up coupon", { maxUses: 5, usedCount: 5 }, "SAVE10", "exhausted"],
    ["a cart below the minimum", { minPurchase: 1001 }, "SAVE10", "below_minimum"],
  ])("%s", (_, extra, code, expected) => {
    const outcome = plan({ coupon: { code, coupons: [coupon(extra)] } }).coupon!;
    expect(outcome.status === "applied" ? outcome.amount.amount : outcome.reason).toBe(expected);
  });

  it("refuses on an empty cart and takes the minimum on what the offers left", () => {
    expect(plan({ lines: [], coupon: { code: "SAVE10", coupons: [coupon({})] } }).coupon).toEqual({
      status: "refused",
      reason: "empty_cart",
    });
    const afterOffer = plan({
      rules: [rule("all", { value: 1000 })],
      coupon: { code: "SAVE10", coupons: [coupon({ minPurchase: 901 })] },
    });
    expect(afterOffer.coupon).toEqual({ status: "refused", reason: "below_minimum" });
  });
});

describe("loyalty", () => {
  const loyalty = {
    settings: { ...LOYALTY_DEFAULTS, enabled: true, pointValue: 100 },
    pointsHeld: 50,
    burnRequest: "max" as const,
  };

  it("burns what the remainder can absorb after the manual discount and earns on the grand total", () => {
    const result = plan({
      lines: [line("tea", 1334)],
      manualInvoiceDiscount: { kind: "fixed", amount: sar(100) },
      loyalty,
    });
    expect(result.burn).toEqual({ status: "burned", points: 12, value: sar(1200) });
    expect(result.totals.invoiceDiscountTotal).toEqual(sar(1300));
    expect(result.totals.grandTotal).toEqual(sar(34));
    expect(result.pointsEarned).toBe(0);
    expect(plan({ loyalty: { ...loyalty, burnRequest: null } }).pointsEarned).toBe(10);
  });

  it.each([
    ["disabled", { settings: LOYALTY_DEFAULTS }, [line("tea", 1000)]],
    ["no_points", { pointsHeld: 0 }, [line("tea", 1000)]],
    ["empty_cart", {}, []],
    ["nothing_to_burn", {}, [line("tea", 99)]],
    ["below_minimum", { settings: { ...loyalty.settings, minRedeemPoints: 11 } }, [line("tea", 1000)]],
  ])("refuses a burn with %s", (reason, extra, lines) => {
    expect(plan({ lines, loyalty: { ...loyalty, ...extra } }).burn).toEqual({ status: "refused", reason });
  });
});
