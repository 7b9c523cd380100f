import { describe, expect, it } from "vitest";
import { localDate } from "./local-date";
import { QuantityError, roundQuantity, roundStockSum } from "./quantity";

describe("quantity rounding", () => {
  it.each([
    [0.5005, 0.5, 0.5],
    [2.0004, 2, 2],
    [1.2345, 1.235, 1.235],
    [-1.2345, -1.234, -1.235],
    [-0.0015, -0.001, -0.002],
    [-0.0004, 0, 0],
    [3, 3, 3],
  ])("rounds %d as a stock sum to %d and as a quantity to %d", (value, sum, quantity) => {
    expect(roundStockSum(value)).toBe(sum);
    expect(roundQuantity(value)).toBe(quantity);
  });

  it("never answers -0", () => {
    expect(Object.is(roundQuantity(-0.0001), 0)).toBe(true);
    expect(Object.is(roundStockSum(-0.0001), 0)).toBe(true);
  });

  it.each([Number.NaN, Number.POSITIVE_INFINITY, Number.NEGATIVE_INFINITY])("refuses the quantity %d", (value) => {
    expect(() => roundQuantity(value)).toThrow(new QuantityError(value));
    expect(() => roundQuantity(value)).toThrow(`quantity must be a finite number, got ${value}`);
  });
});

describe("local date", () => {
  it("is the device's calendar day, not the UTC one", () => {
    expect(localDate(new Date(2024, 0, 5, 23, 59))).toBe("2024-01-05");
    expect(localDate(new Date(2024, 11, 31, 0, 0))).toBe("2024-12-31");
  });
});
