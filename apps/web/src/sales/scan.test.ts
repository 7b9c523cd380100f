import { describe, expect, it } from "vitest";
import { interpretScan } from "./scan";
import { COUNTRY_LAYOUTS, eanCheckDigit } from "./scale-label";

const label = (twelve: string) => twelve + eanCheckDigit(twelve);

describe("scanned and typed texts", () => {
  it.each([
    ["4*", "multiplier"],
    [label("200012300500"), "scale_label"],
    [label("200012300000"), "scale_label_refused"],
    [label("200012300500").slice(0, 12) + "0", "scale_label_refused"],
    [label("628100000001"), "search"],
    ["شاي", "search"],
    ["12345", "search"],
  ])("%j is a %s", (text, kind) => {
    expect(interpretScan(text, COUNTRY_LAYOUTS.SA, "SAR").kind).toBe(kind);
  });
});
