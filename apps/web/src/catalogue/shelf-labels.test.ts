import { describe, expect, it } from "vitest";
import { renderLayout } from "../receipts/render-layout";
import { GENERIC_58 } from "../sales/printer/printer-profile";
import { layoutShelfLabels } from "./shelf-labels";

const label = (barcode: string | null) => ({ name: "ماء", price: 100, barcode, count: 1 });
const codesOf = (barcode: string | null) => {
  const layout = layoutShelfLabels([label(barcode)], "SAR", "ar", GENERIC_58);
  return {
    symbols: layout.elements.filter((e) => e.kind === "barcode").map((e) => (e as { data: string }).data),
    texts: layout.elements.filter((e) => e.kind === "text").map((e) => (e as { text: string }).text.trim()),
    bytes: renderLayout(layout, GENERIC_58),
  };
};

describe("a shelf label's barcode", () => {
  it.each([
    ["an EAN-13 code is a scannable symbol", "6281000000018", true],
    ["a code with Arabic digits stays text: the symbol cannot carry it", "٦٢٨١٠٠٠", false],
    ["a code wider than 58 mm paper stays text", "1".repeat(30), false],
  ])("%s", (_, code, symbol) => {
    const printed = codesOf(code);
    expect(printed.symbols).toEqual(symbol ? [code] : []);
    expect(printed.texts.includes(code)).toBe(!symbol);
    expect(printed.bytes.length).toBeGreaterThan(0);
  });

  it("a product without a barcode prints no symbol and no empty line", () => {
    const printed = codesOf(null);
    expect(printed.symbols).toEqual([]);
    expect(printed.texts.filter((t) => t === "")).toEqual([]);
  });
});
