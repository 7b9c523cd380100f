import { describe, expect, it } from "vitest";
import { money } from "../common/money";
import { COUNTRY_LAYOUTS, eanCheckDigit, pluCandidates, readScaleLabel, storedScaleLayouts } from "./scale-label";

/** A label with its check digit computed. */
const label = (twelve: string) => twelve + eanCheckDigit(twelve);

describe("scale labels", () => {
  it.each([
    ["EG", label("210012301250"), { value: "price", itemCode: "00123", price: money(1250, "EGP") }],
    ["EG", label("220012301250"), { value: "weight", itemCode: "00123", qty: 1.25 }],
    ["SA", label("200012300500"), { value: "weight", itemCode: "00123", qty: 0.5 }],
    ["SA", label("240012399999"), { value: "price", itemCode: "00123", price: money(99999, "EGP") }],
    ["SA", label("280012349999"), { value: "weight", itemCode: "001234", qty: 9.999 }],
  ] as const)("%s reads %s", (country, code, expected) => {
    expect(readScaleLabel(code, COUNTRY_LAYOUTS[country], "EGP")).toMatchObject({ ok: true, ...expected });
  });

  it("ignores spaces and dashes", () => {
    const code = label("210012301250");
    expect(
      readScaleLabel(`${code.slice(0, 2)} ${code.slice(2, 7)}-${code.slice(7)}`, COUNTRY_LAYOUTS.EG, "EGP").ok,
    ).toBe(true);
  });

  it("checks the EAN digit against a known code", () => {
    expect(eanCheckDigit("400638133393")).toBe("1");
  });

  it.each([
    ["a short code", "21001230125", { reason: "length" }],
    ["letters", "21001230125A", { reason: "length" }],
    ["a foreign prefix", label("990012301250"), { reason: "prefix" }],
    ["another country's prefix", label("200012301250"), { reason: "prefix" }],
    ["a zero price", label("210012300000"), { reason: "value" }],
  ])("refuses %s", (_, code, expected) => {
    expect(readScaleLabel(code, COUNTRY_LAYOUTS.EG, "EGP")).toEqual({ ok: false, ...expected });
  });

  it("reports a wrong check digit with the corrected code", () => {
    const good = label("220012301250");
    const wrong = good.slice(0, -1) + String((Number(good.at(-1)) + 1) % 10);
    expect(readScaleLabel(wrong, COUNTRY_LAYOUTS.EG, "EGP")).toEqual({
      ok: false,
      reason: "check_digit",
      printed: wrong.at(-1),
      expected: good.at(-1),
      corrected: good,
    });
  });

  it("looks item codes up with and without leading zeros", () => {
    expect(pluCandidates("00123")).toEqual(["00123", "123"]);
    expect(pluCandidates("12345")).toEqual(["12345"]);
    expect(pluCandidates("00000")).toEqual(["00000", "0"]);
  });

  const stored = {
    name: "shop",
    prefixes: ["29"],
    itemStart: 2,
    itemLength: 5,
    valueStart: 7,
    valueLength: 5,
    value: "price",
    decimals: 1,
    checkDigit: false,
  };

  it("reads a shop's own layout and drops broken ones", () => {
    const layouts = storedScaleLayouts([
      stored,
      { ...stored, valueStart: 6 }, // overlaps the item code
      { ...stored, valueLength: 7 }, // runs past the code
      { ...stored, decimals: 7 },
      { ...stored, prefixes: ["2a"] },
      { ...stored, prefixes: ["2".repeat(13)] },
    ]);
    expect(layouts).toHaveLength(1);
    expect(readScaleLabel("2900123001259", layouts, "SAR")).toMatchObject({ ok: true, price: money(1250, "SAR") });
    expect(storedScaleLayouts("not a list")).toEqual([]);
  });
});
