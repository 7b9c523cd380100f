// The readers of shop database rows: a row synced from another till that cannot be priced is set aside with
// its reason instead of reaching the pricing.
import { describe, expect, it } from "vitest";
import { readCoupon } from "./coupon";
import { money } from "../common/money";
import { readRule } from "./promotion-rules";
import { readSellable } from "./sellable-product";
import { readUnit } from "./units";

const discountRow = {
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
const couponRow = { ...discountRow, code: "X", max_uses: 3, used_count: 1 };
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
const productRow = { uid: "p", name_ar: "شاي", name_en: null, category_uid: null, cost_price: 300 };

describe("row readers", () => {
  it.each([
    [{}, { type: "fixed", appliesTo: "category", isActive: true }],
    [{ applies_to: "brand", type: "percent" }, { type: "percentage", appliesTo: "all" }],
    [{ is_active: 0 }, { isActive: false }],
  ])("reads the offer row %j", (change, expected) => {
    expect(readRule({ ...discountRow, ...change })).toMatchObject({ ok: true, value: expected });
  });

  it("reads a coupon's limits", () => {
    expect(readCoupon(couponRow)).toMatchObject({ ok: true, value: { code: "X", type: "fixed", maxUses: 3, usedCount: 1 } });
  });

  it.each([
    [0, 1],
    [-2, 1],
    [0.5, 0.5],
  ])("reads a unit's conversion factor %s as %s", (factor, expected) => {
    const reading = readUnit({ ...unitRow, conversion_factor: factor }, "SAR");
    expect(reading).toMatchObject({
      ok: true,
      value: { conversionFactor: expected, priceHalfWholesale: money(90, "SAR"), priceWholesale: null, isDefault: true },
    });
  });

  it.each([
    // Values observed in synced rows that crashed the selling screen.
    ["a fixed offer of 150.5", () => readRule({ ...discountRow, value: 150.5 }), "offer", "value must be a whole number >= 0, got 150.5"],
    ["an offer of 1250.5 basis points", () => readRule({ ...discountRow, type: "percentage", value: 1250.5 }), "offer", "got 1250.5"],
    ["a negative fixed offer", () => readRule({ ...discountRow, value: -100 }), "offer", "value must be a whole number >= 0, got -100"],
    ["a coupon of 2.5", () => readCoupon({ ...couponRow, value: 2.5 }), "coupon", "value must be a whole number >= 0, got 2.5"],
    ["a coupon with a text limit", () => readCoupon({ ...couponRow, max_uses: "3" }), "coupon", 'max_uses must be a whole number, got "3"'],
    ["a negative unit price", () => readUnit({ ...unitRow, price_retail: -500 }, "SAR"), "unit", "price_retail must be a whole number >= 0, got -500"],
    ["a fractional unit price", () => readUnit({ ...unitRow, price_retail: 99.5 }, "SAR"), "unit", "got 99.5"],
    ["a unit price past 2^53", () => readUnit({ ...unitRow, price_cost: 2 ** 53 }, "SAR"), "unit", "price_cost must be a whole number"],
    ["a unit without a name", () => readUnit({ ...unitRow, unit_name: null }, "SAR"), "unit", "unit_name must be text, got null"],
    // Two scans of such a unit asked for more base units than a number holds.
    ["a unit of more base units than a line can count", () => readUnit({ ...unitRow, conversion_factor: 8.98846567431158e307 }, "SAR"), "unit", "conversion_factor must be a finite number <= 1000000, got 8.98846567431158e+307"],
    ["a fractional product cost", () => readSellable({ ...productRow, cost_price: 0.5 }, "SAR"), "product", "got 0.5"],
  ])("sets aside %s with its reason", (_, read, kind, reason) => {
    const reading = read();
    expect(reading.ok).toBe(false);
    expect(reading).toMatchObject({ impaired: { kind, reason: expect.stringContaining(reason) } });
  });
});
