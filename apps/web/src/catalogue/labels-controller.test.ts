import { describe, expect, it } from "vitest";
import type { ProductMatch } from "../local-db/repository/search";
import type { ProductRow } from "../local-db/repository/rows";
import type { Row } from "../local-db/statement-driver";
import { renderLayout } from "../receipts/render-layout";
import type { ReceiptLayout } from "../receipts/receipt-layout";
import { GENERIC_58 } from "../sales/printer/printer-profile";
import { createLabelsController } from "./labels-controller";
import { layoutShelfLabels } from "./shelf-labels";

const texts = (layout: ReceiptLayout): string[] =>
  layout.elements.flatMap((element) => (element.kind === "text" ? [element.text.trim()] : []));

const product = (uid: string, name: string, barcode: string | null): ProductRow =>
  ({ uid, name_ar: name, name_en: null, barcode, unit: "piece", kind: "standard" }) as ProductRow;
const MILK = product("milk", "حليب", "6281000000001");
const UNITS: Record<string, Row[]> = {
  milk: [
    { uid: "milk-piece", unit_name: "علبة", barcode: null, price_retail: 225, is_base_unit: 1, is_default: 1 },
    { uid: "milk-carton", unit_name: "كرتونة", barcode: "6281000000018", price_retail: 1200, is_base_unit: 0, is_default: 0 },
  ],
};

function labelsTill(printed: Uint8Array[], failing = false) {
  const catalogue: ProductMatch[] = [
    { product: MILK, matchedUnitUid: null },
    { product: MILK, matchedUnitUid: "milk-carton" },
  ];
  return createLabelsController({
    repo: {
      // The carton's code finds the carton; any other text the product as a whole.
      searchProducts: async (text) => [catalogue[text === "6281000000018" ? 1 : 0]!],
      listProductUnits: async (uid) => UNITS[uid] ?? [],
    },
    currency: "SAR",
    locale: "ar",
    title: "ملصقات",
    nameOf: (line) => line.nameAr,
    printing: async () => ({
      port: {
        print: async (bytes) => {
          if (failing) throw new Error("offline");
          printed.push(bytes);
        },
      },
      rawPrinting: true,
      resolvePrinter: async () => "Receipts",
      printHtml: () => Promise.reject(new Error("not here")),
      showOnScreen: () => {},
      paper: "58",
    }),
  });
}

describe("shelf labels", () => {
  it("prints each chosen unit's name, price and barcode as many times as counted, on one paper", async () => {
    const printed: Uint8Array[] = [];
    const labels = labelsTill(printed);
    await labels.chooser.enter("حليب");
    await labels.chooser.enter("6281000000018");
    await labels.chooser.enter("6281000000018");
    labels.chooser.setCount(0, Number.NaN);
    expect(labels.chooser.getState().lines.map((l) => [l.unitName, l.barcode, l.price, l.count])).toEqual([
      ["علبة", "6281000000001", 225, 1],
      ["كرتونة", "6281000000018", 1200, 2],
    ]);
    expect(await labels.print()).toBe("printed");
    const expected = layoutShelfLabels(
      [
        { name: "حليب", price: 225, barcode: "6281000000001", count: 1 },
        { name: "حليب", price: 1200, barcode: "6281000000018", count: 2 },
      ],
      "SAR",
      "ar",
      GENERIC_58,
    );
    expect(printed).toEqual([renderLayout(expected, GENERIC_58)]);
    const lines = texts(expected);
    expect(lines.filter((l) => l === "12.00 SAR")).toHaveLength(2);
    const symbols = expected.elements.filter((e) => e.kind === "barcode").map((e) => (e as { data: string }).data);
    expect(symbols).toEqual(["6281000000001", "6281000000018", "6281000000018"]);
    expect(lines).toContain("2.25 SAR");
  });

  it.each([
    ["nothing chosen", 0, "none"],
    ["more than one print holds", 501, "tooMany"],
  ])("refuses printing %s", async (_, count, message) => {
    const printed: Uint8Array[] = [];
    const labels = labelsTill(printed);
    if (count > 0) {
      await labels.chooser.enter("حليب");
      labels.chooser.setCount(0, count);
    }
    expect(await labels.print()).toBe(message);
    expect(printed).toEqual([]);
  });

  it("tells of a printer that fails", async () => {
    const labels = labelsTill([], true);
    await labels.chooser.enter("حليب");
    expect(await labels.print()).toBe("failed");
    expect(labels.getState()).toEqual({ busy: false, message: "failed" });
  });
});
