import { describe, expect, it } from "vitest";
import { draftOf, emptyUnit, formOf, type ProductForm } from "./product-form";

const form = (more: Partial<ProductForm> = {}): ProductForm => ({
  ...formOf({ product: null, units: [], recipe: [] }),
  nameAr: "حليب",
  units: [{ ...emptyUnit(true), unitName: "bottle", retail: "4.50" }, { ...emptyUnit(false), unitName: "carton", factor: "12", retail: "50", wholesale: "45.5" }],
  ...more,
});

describe("the product editor's fields", () => {
  it("make a draft with prices in minor units, the base unit at factor 1 and opening stock on a new product only", () => {
    const made = draftOf(form({ cost: "3", openingStock: "24", minStock: "2,5" }));
    expect(made).toMatchObject({
      ok: true,
      draft: {
        costPrice: 300,
        minStock: 2.5,
        openingStock: 24,
        kind: "standard",
        units: [
          { unitName: "bottle", conversionFactor: 1, priceRetail: 450, priceWholesale: null, isBase: true },
          { unitName: "carton", conversionFactor: 12, priceRetail: 5000, priceWholesale: 4550, isBase: false },
        ],
        recipe: [],
      },
    });
    expect(draftOf(form({ uid: "p1", openingStock: "24" }))).toMatchObject({ ok: true, draft: { openingStock: 0 } });
  });

  it.each<[string, Partial<ProductForm>, string]>([
    ["a cost with three decimals", { cost: "1.005" }, "cost"],
    ["a minimum in words", { minStock: "ten" }, "minStock"],
    ["a negative opening stock", { openingStock: "-1" }, "openingStock"],
    ["a unit without a retail price", { units: [{ ...emptyUnit(true), unitName: "x" }] }, "units.retail"],
    ["a unit of factor 0", { units: [{ ...emptyUnit(true), retail: "1" }, { ...emptyUnit(false), retail: "1", factor: "0" }] }, "units.factor"],
    ["a wholesale price in words", { units: [{ ...emptyUnit(true), retail: "1", wholesale: "cheap" }] }, "units.prices"],
    ["a recipe quantity of 0", { composite: true, recipe: [{ componentUid: "a", qty: "0" }] }, "recipe.qty"],
  ])("name the field of %s", (_, more, field) => {
    expect(draftOf(form(more))).toEqual({ ok: false, field });
  });

  it("read a stored product back, leaving fields that are not numbers blank", () => {
    const read = formOf({
      product: { uid: "p", name_ar: "x", name_en: null, cost_price: "oops", min_stock: 2, is_active: 0, kind: "composite" },
      units: [{ uid: "u", unit_name: "piece", conversion_factor: 1, price_retail: 450, price_wholesale: null, is_base_unit: 1, is_default: 0 }],
      recipe: [{ component_product_uid: "c", qty_per_unit: 0.5 }],
    });
    expect(read).toMatchObject({ uid: "p", nameEn: "", cost: "", minStock: "2", isActive: false, composite: true, recipe: [{ componentUid: "c", qty: "0.5" }] });
    expect(read.units).toEqual([expect.objectContaining({ uid: "u", retail: "4.50", wholesale: "", isBase: true })]);
  });
});
