import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { allocate } from "./allocate";
import { discountAmount, type Discount } from "./discount";
import { addMoney, money, multiplyBasisPoints, multiplyMoney, multiplyPercent, netOfInclusive } from "../common/money";
import { percentToBasisPoints } from "../common/decimal";
import { roundQuantity } from "../common/quantity";

const sar = (amount: number) => money(amount, "SAR");

describe("quantities", () => {
  it.each([
    [0.5005, 0.5], // held as 0.50049999…, as stock on hand shows it
    [-1.2345, -1.235],
    [1.0005, 1.001],
    [2.675, 2.675],
    [1e-7, 0],
    [-0.0004, 0],
    [123456.7895, 123456.79],
  ])("roundQuantity(%s) = %s", (input, expected) => {
    expect(Object.is(roundQuantity(input), expected)).toBe(true);
  });

  it.each([NaN, Infinity])("refuses %s", (input) => {
    expect(() => roundQuantity(input)).toThrow(`quantity must be a finite number, got ${input}`);
  });
});

describe("money arithmetic", () => {
  it.each([
    [333, 2.5, 833],
    [-5, 0.5, -3],
    [5, -0.5, -3],
    [1999, 0.335, 670], // 669.665 → 670
    [100, 1.005, 101], // the double product is 100.49999…
    [100, 1e-7, 0],
  ])("%s × %s = %s", (price, qty, expected) => {
    expect(multiplyMoney(sar(price), qty).amount).toBe(expected);
  });

  it("refuses what cannot be money", () => {
    expect(() => sar(1.5)).toThrow("money amount must be integer minor units, got 1.5");
    expect(() => addMoney(sar(1), money(1, "EGP"))).toThrow("currency mismatch: SAR vs EGP");
    expect(() => multiplyMoney(sar(1), NaN)).toThrow("multiplyMoney quantity must be finite, got NaN");
    expect(Object.is(sar(-0).amount, 0)).toBe(true);
  });

  it.each([
    ["an amount past 2^53", () => sar(2 ** 53 + 1), "money amount must be integer minor units, got 9007199254740992"],
    ["a product past 2^53", () => multiplyMoney(sar(2 ** 52), 3), "money amount must be integer minor units"],
    ["a sum past 2^53", () => addMoney(sar(Number.MAX_SAFE_INTEGER), sar(1)), "money amount must be integer minor units"],
    ["a basis-point share past 2^53", () => multiplyBasisPoints(sar(Number.MAX_SAFE_INTEGER), 20_000), "must be integer"],
  ])("refuses %s rather than lose units", (_, compute, message) => {
    expect(compute).toThrow(message);
  });

  it("takes a share of an amount near 2^53 exactly where the double product would lose units", () => {
    // (2^53 − 1) × 9999 / 10000 = 9006298534815516.9009; through doubles it reads …516.
    expect(multiplyBasisPoints(sar(Number.MAX_SAFE_INTEGER), 9999).amount).toBe(9006298534815517);
  });

  it.each([
    ["0.57", 57],
    [0.57, 57],
    ["15", 1500],
    [" 14.00 ", 1400],
    ["0.575", null],
    ["abc", null],
    ["", null],
  ])("rate %j is %s basis points", (rate, expected) => {
    expect(percentToBasisPoints(rate)).toBe(expected);
  });

  it.each([
    // [gross, rate, net]
    [11500, 15, 10000],
    [1, 15, 1],
    [1140, 14, 1000],
    [100, 0, 100],
  ])("inclusive: the net part of %s at %s%% is %s", (gross, rate, net) => {
    expect(netOfInclusive(sar(gross), rate).amount).toBe(net);
  });

  it.each([
    [10, 15, 2],
    [1000, 14, 140],
    [3, 14, 0],
    [100, 0.57, 1],
  ])("exclusive: %s at %s%% carries tax %s", (base, rate, tax) => {
    expect(multiplyPercent(sar(base), rate).amount).toBe(tax);
  });
});

describe("discount amounts", () => {
  it.each<[number, Discount, number]>([
    [5, { kind: "percent", basisPoints: 1000 }, 1], // 0.5 rounds away from zero
    [100, { kind: "fixed", amount: sar(150) }, 100],
    [0, { kind: "fixed", amount: sar(10) }, 0],
    [-20, { kind: "percent", basisPoints: 1000 }, 0],
    [100, { kind: "none" }, 0],
  ])("of %s under %j is %s", (base, discount, expected) => {
    expect(discountAmount(sar(base), discount).amount).toBe(expected);
  });

  it.each<[Discount, string]>([
    [{ kind: "fixed", amount: sar(-1) }, "fixed discount must be >= 0, got -1"],
    [{ kind: "percent", basisPoints: 12.5 }, "discount basisPoints must be a whole number >= 0, got 12.5"],
    [{ kind: "percent", basisPoints: -1 }, "discount basisPoints must be a whole number >= 0, got -1"],
    [{ kind: "fixed", amount: money(1, "EGP") }, "fixed discount currency EGP does not match cart currency SAR"],
  ])("refuses %j", (discount, message) => {
    expect(() => discountAmount(sar(100), discount)).toThrow(message);
  });
});

describe("allocation", () => {
  it.each([
    [100, [1, 1, 1], [34, 33, 33]],
    [-100, [1, 2], [-33, -67]],
    [1, [100, 100], [1, 0]],
    [5, [0, 0], [3, 2]],
    [10, [0.1, 0.2, 0.7], [1, 2, 7]],
    [7, [0, 3, 0], [0, 7, 0]],
    [0, [], []],
  ])("allocate(%s, %j) = %j", (total, weights, expected) => {
    expect(allocate(total, weights)).toEqual(expected);
  });

  it("refuses negative, non-finite and empty weights with a total", () => {
    expect(() => allocate(1, [1, -1])).toThrow("allocation weights must be finite and >= 0, got -1");
    expect(() => allocate(1, [NaN])).toThrow("got NaN");
    expect(() => allocate(1, [])).toThrow("cannot allocate 1 over no weights");
  });

  it("adds up to the total, each share within one unit of its exact part, a refund mirroring the sale", () => {
    fc.assert(
      fc.property(
        fc.integer({ min: -10_000_000, max: 10_000_000 }),
        fc.array(fc.integer({ min: 0, max: 1_000_000 }), { minLength: 1, maxLength: 12 }),
        (total, weights) => {
          const shares = allocate(total, weights);
          expect(shares.reduce((a, b) => a + b, 0)).toBe(total);
          const sum = weights.reduce((a, b) => a + b, 0);
          shares.forEach((share, i) => {
            const exact = sum === 0 ? total / weights.length : (total * weights[i]!) / sum;
            expect(Math.abs(share - exact)).toBeLessThan(1);
          });
          expect(allocate(-total, weights)).toEqual(shares.map((s) => -s || 0));
        },
      ),
    );
  });
});
