import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { NO_DISCOUNT, type Discount } from "./discount";
import { money } from "../common/money";
import { computeTotals, type PricedLine, type TaxRule } from "./totals";

const sar = (amount: number) => money(amount, "SAR");

function line(price: number, qty = 1, lineDiscount: Discount = NO_DISCOUNT, cost = 0): PricedLine {
  return {
    productUid: `p${price}`,
    unitUid: null,
    unitName: null,
    qty,
    unitPrice: sar(price),
    costPrice: sar(cost),
    lineDiscount,
  };
}

const inclusive15: TaxRule = { ratePercent: 15, inclusive: true };
const exclusive14: TaxRule = { ratePercent: 14, inclusive: false };

describe("cart totals", () => {
  it("spreads an invoice discount and an inclusive tax over the lines", () => {
    const { lines, totals } = computeTotals({
      currency: "SAR",
      lines: [line(100), line(100)],
      invoiceDiscount: { kind: "fixed", amount: sar(1) },
      tax: inclusive15,
    });
    expect(totals).toMatchObject({
      subtotal: sar(200),
      invoiceDiscountTotal: sar(1),
      taxableBase: sar(173),
      taxAmount: sar(26),
      grandTotal: sar(199),
    });
    expect(lines.map((l) => l.invoiceDiscountShare.amount)).toEqual([1, 0]);
    expect(lines.map((l) => [l.taxableBase.amount, l.tax.amount, l.total.amount])).toEqual([
      [86, 13, 99],
      [87, 13, 100],
    ]);
  });

  it("adds exclusive tax on top and counts profit on the taxable base", () => {
    const { lines, totals } = computeTotals({
      currency: "SAR",
      lines: [line(250, 4, { kind: "percent", basisPoints: 1000 }, 150)],
      invoiceDiscount: NO_DISCOUNT,
      tax: exclusive14,
    });
    expect(totals).toMatchObject({
      subtotal: sar(1000),
      lineDiscountTotal: sar(100),
      discountTotal: sar(100),
      taxableBase: sar(900),
      taxAmount: sar(126),
      grandTotal: sar(1026),
      costTotal: sar(600),
      profit: sar(300),
      lineCount: 1,
      totalQty: 4,
    });
    expect(lines[0]).toMatchObject({ net: sar(900), tax: sar(126), total: sar(1026), profit: sar(300) });
  });

  it("sums quantities to three decimals without float drift", () => {
    const { totals } = computeTotals({
      currency: "SAR",
      lines: [line(1, 0.1), line(1, 0.2)],
      invoiceDiscount: NO_DISCOUNT,
      tax: exclusive14,
    });
    expect(totals.totalQty).toBe(0.3);
  });

  it.each<[string, PricedLine, TaxRule, string]>([
    ["a negative quantity", line(100, -1), exclusive14, "line p100 qty must be >= 0, got -1"],
    [
      "a price in another currency",
      { ...line(100), unitPrice: money(100, "EGP") },
      exclusive14,
      "currency mismatch: EGP vs SAR",
    ],
    [
      "a cost in another currency",
      { ...line(100), costPrice: money(1, "EGP") },
      exclusive14,
      "currency mismatch: EGP vs SAR",
    ],
    [
      "a negative tax rate",
      line(100),
      { ratePercent: -1, inclusive: false },
      "taxRatePercent must be finite and >= 0, got -1",
    ],
    ["a tax rate that is not finite", line(100), { ratePercent: NaN, inclusive: true }, "got NaN"],
  ])("refuses %s", (_, bad, tax, message) => {
    expect(() => computeTotals({ currency: "SAR", lines: [bad], invoiceDiscount: NO_DISCOUNT, tax })).toThrow(message);
  });

  const discountArb: fc.Arbitrary<Discount> = fc.oneof(
    fc.constant(NO_DISCOUNT),
    fc.integer({ min: 0, max: 10_000 }).map((basisPoints) => ({ kind: "percent" as const, basisPoints })),
    fc.integer({ min: 0, max: 50_000 }).map((amount) => ({ kind: "fixed" as const, amount: sar(amount) })),
  );
  const lineArb = fc
    .record({
      price: fc.integer({ min: 0, max: 100_000 }),
      qty: fc.integer({ min: 0, max: 50_000 }).map((thousandths) => thousandths / 1000),
      discount: discountArb,
      cost: fc.integer({ min: 0, max: 100_000 }),
    })
    .map(({ price, qty, discount, cost }) => line(price, qty, discount, cost));

  it("keeps base plus tax equal to the grand total and the line totals adding up to it", () => {
    fc.assert(
      fc.property(
        fc.array(lineArb, { maxLength: 8 }),
        discountArb,
        fc.constantFrom(0, 5, 14, 15, 0.57),
        fc.boolean(),
        (lines, invoiceDiscount, ratePercent, inclusive) => {
          const result = computeTotals({ currency: "SAR", lines, invoiceDiscount, tax: { ratePercent, inclusive } });
          const { totals } = result;
          const sum = (pick: (l: (typeof result.lines)[number]) => number) =>
            result.lines.reduce((s, l) => s + pick(l), 0);
          expect(totals.taxableBase.amount + totals.taxAmount.amount).toBe(totals.grandTotal.amount);
          expect(sum((l) => l.total.amount)).toBe(totals.grandTotal.amount);
          expect(sum((l) => l.taxableBase.amount)).toBe(totals.taxableBase.amount);
          expect(sum((l) => l.invoiceDiscountShare.amount)).toBe(totals.invoiceDiscountTotal.amount);
          expect(sum((l) => l.profit.amount)).toBe(totals.profit.amount);
          for (const l of result.lines) expect(l.netAfterDiscount.amount).toBeGreaterThanOrEqual(0);
        },
      ),
    );
  });
});
