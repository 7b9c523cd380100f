import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { readMinor, writeMinor } from "./money-text";

const AR = "ar-EG-u-nu-latn";
const EN = "en-US";

describe("an amount written and read back", () => {
  it.each([
    [123450, 2, EN, "1,234.50"],
    [5, 2, AR, "0.05"],
    [0, 2, EN, "0.00"],
    [1500, 0, EN, "1,500"],
    [Number.MAX_SAFE_INTEGER, 2, EN, "90,071,992,547,409.91"],
  ])("%d minor units with %d decimals in %s is %j", (minor, decimals, locale, text) => {
    expect(writeMinor(minor, decimals, locale)).toBe(text);
    expect(readMinor(text, decimals, locale)).toBe(minor);
  });

  it("reads back every amount it writes, in each locale", () => {
    fc.assert(
      fc.property(fc.integer({ min: 0, max: Number.MAX_SAFE_INTEGER }), fc.constantFrom(AR, EN, "ur-PK-u-nu-latn"), fc.constantFrom(0, 2, 3), (minor, locale, decimals) => {
        expect(readMinor(writeMinor(minor, decimals, locale), decimals, locale)).toBe(minor);
      }),
    );
  });

  it.each([
    ["12.5", 1250],
    ["  12.5 ", 1250],
    [".5", 50],
    ["12.", 1200],
    ["١٢٫٥", 1250],
    ["۱۲.۵", 1250],
    ["1٬234", 123400],
    ["\u200e1,234.5", 123450],
    ["007", 700],
  ])("takes %j as typed: %d", (text, minor) => {
    expect(readMinor(text, 2, AR)).toBe(minor);
  });

  it.each([
    ["letters", "12a"],
    ["a word", "abc"],
    ["a third decimal", "1.005"],
    ["many decimals", "0.0000000001"],
    ["two points", "1.2.3"],
    ["a misplaced thousands separator", "12,5"],
    ["a thousands separator after the point", "1.234,5"],
    ["a sign", "-5"],
    ["an exponent", "1e5"],
    ["past the safe range", "90071992547409.92"],
    ["huge", "9".repeat(400)],
    ["a bare point", "."],
    ["the separator placeholder", "1_234"],
    ["infinity", "Infinity"],
  ])("refuses %s (%j)", (_, text) => {
    expect(readMinor(text, 2, EN)).toBeNull();
  });
});
