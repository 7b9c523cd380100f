// The readers of shop database rows, where a row's text or number needs interpreting.
import { describe, expect, it } from "vitest";
import { couponFromRow } from "./coupon";
import { pointsHeld } from "./loyalty";
import { money } from "./money";
import { ruleFromRow, type DiscountRow } from "./promotion-rules";
import { unitFromRow } from "./units";

const discountRow: DiscountRow = {
  uid: "r1",
  name_ar: "عرض",
  name_en: null,
  type: "fixed",
  value: 250,
  applies_to: "category",
  target_uid: "c1",
  min_purchase: 0,
  starts_at: null,
  ends_at: null,
  is_active: 1,
};

const unitRow = {
  uid: "u",
  unit_name: "box",
  conversion_factor: 1,
  price_retail: 100,
  price_wholesale: null,
  price_half_wholesale: 90,
  price_cost: null,
  is_base_unit: 0,
  is_default: 1,
};

describe("row readers", () => {
  it.each([
    [{}, { type: "fixed", appliesTo: "category", isActive: true }],
    [{ applies_to: "brand", type: "percent" }, { type: "percentage", appliesTo: "all" }],
    [{ is_active: 0 }, { isActive: false }],
  ])("reads the offer row %j", (change, expected) => {
    expect(ruleFromRow({ ...discountRow, ...change })).toMatchObject(expected);
  });

  it("reads a coupon's limits", () => {
    const coupon = couponFromRow({ ...discountRow, code: "X", max_uses: 3, used_count: 1, is_active: 1 });
    expect(coupon).toMatchObject({ code: "X", type: "fixed", maxUses: 3, usedCount: 1 });
  });

  it.each([
    [0, 1],
    [-2, 1],
    [0.5, 0.5],
  ])("reads a unit's conversion factor %s as %s", (factor, expected) => {
    const unit = unitFromRow({ ...unitRow, conversion_factor: factor }, "SAR");
    expect(unit.conversionFactor).toBe(expected);
    expect(unit).toMatchObject({ priceHalfWholesale: money(90, "SAR"), priceWholesale: null, isDefault: true });
  });

  it("refuses a price that is not whole minor units", () => {
    expect(() => unitFromRow({ ...unitRow, price_retail: 99.5 }, "SAR")).toThrow("money amount must be integer minor units, got 99.5");
  });

  it("sums a customer's points and refuses a fractional entry", () => {
    expect(pointsHeld([10, -4, 25])).toBe(31);
    expect(() => pointsHeld([10, 0.5])).toThrow("loyalty points_delta must be an integer, got 0.5");
  });
});
