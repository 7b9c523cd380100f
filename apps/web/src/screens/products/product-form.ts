// The product editor's fields as typed, and the draft they make: prices are typed in the currency's
// major unit ("4.50"), quantities as decimals. A field that cannot be read is named, nothing is guessed.
import type { ProductDetail } from "../../catalogue/catalogue-controller";
import type { ProductDraft, UnitDraft } from "../../local-db/repository/product-writes";
import { minorFromText, textOfMinor } from "../sales/payment-model";

export interface UnitForm {
  readonly uid: string | null;
  readonly unitName: string;
  readonly barcode: string;
  readonly factor: string;
  readonly retail: string;
  readonly wholesale: string;
  readonly halfWholesale: string;
  readonly cost: string;
  readonly isBase: boolean;
  readonly isDefault: boolean;
}

export interface RecipeForm {
  readonly componentUid: string;
  readonly qty: string;
}

export interface ProductForm {
  readonly uid: string | null;
  readonly nameAr: string;
  readonly nameEn: string;
  readonly sku: string;
  readonly barcode: string;
  readonly plu: string;
  readonly categoryUid: string;
  readonly cost: string;
  readonly minStock: string;
  readonly isActive: boolean;
  readonly composite: boolean;
  readonly openingStock: string;
  readonly units: readonly UnitForm[];
  readonly recipe: readonly RecipeForm[];
}

export const emptyUnit = (isBase: boolean): UnitForm => ({
  uid: null, unitName: "", barcode: "", factor: "1", retail: "", wholesale: "", halfWholesale: "", cost: "", isBase, isDefault: false,
});

const text = (value: unknown) => (typeof value === "string" ? value : "");
const number = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : null);
const money = (value: unknown) => (Number.isSafeInteger(value) ? textOfMinor(value as number) : "");

/** The fields of a stored product, or an empty form with one base unit. */
export function formOf(detail: ProductDetail): ProductForm {
  const product = detail.product;
  if (product === null) {
    return {
      uid: null, nameAr: "", nameEn: "", sku: "", barcode: "", plu: "", categoryUid: "", cost: "", minStock: "0",
      isActive: true, composite: false, openingStock: "", units: [emptyUnit(true)], recipe: [],
    };
  }
  return {
    uid: text(product.uid),
    nameAr: text(product.name_ar),
    nameEn: text(product.name_en),
    sku: text(product.sku),
    barcode: text(product.barcode),
    plu: text(product.plu),
    categoryUid: text(product.category_uid),
    cost: money(product.cost_price),
    minStock: String(number(product.min_stock) ?? 0),
    isActive: product.is_active !== 0,
    composite: product.kind === "composite",
    openingStock: "",
    units: detail.units.map((unit) => ({
      uid: text(unit.uid),
      unitName: text(unit.unit_name),
      barcode: text(unit.barcode),
      factor: String(number(unit.conversion_factor) ?? ""),
      retail: money(unit.price_retail),
      wholesale: money(unit.price_wholesale),
      halfWholesale: money(unit.price_half_wholesale),
      cost: money(unit.price_cost),
      isBase: unit.is_base_unit === 1,
      isDefault: unit.is_default === 1,
    })),
    recipe: detail.recipe.map((line) => ({ componentUid: text(line.component_product_uid), qty: String(number(line.qty_per_unit) ?? "") })),
  };
}

const QUANTITY = /^\d{1,9}(?:[.,]\d{1,3})?$/;
const quantityOf = (typed: string): number | null => (QUANTITY.test(typed.trim()) ? Number(typed.trim().replace(",", ".")) : null);
const optionalMinor = (typed: string): number | null | false => (typed.trim() === "" ? null : (minorFromText(typed) ?? false));

export type FormResult = { readonly ok: true; readonly draft: ProductDraft } | { readonly ok: false; readonly field: string };

/** The draft the fields make, or the first field that cannot be read. */
export function draftOf(form: ProductForm): FormResult {
  const cost = form.cost.trim() === "" ? 0 : minorFromText(form.cost);
  if (cost === null) return { ok: false, field: "cost" };
  const minStock = form.minStock.trim() === "" ? 0 : quantityOf(form.minStock);
  if (minStock === null) return { ok: false, field: "minStock" };
  const openingStock = form.openingStock.trim() === "" ? 0 : quantityOf(form.openingStock);
  if (openingStock === null) return { ok: false, field: "openingStock" };
  const units: UnitDraft[] = [];
  for (const unit of form.units) {
    const factor = unit.isBase ? 1 : quantityOf(unit.factor);
    const retail = minorFromText(unit.retail);
    const [wholesale, halfWholesale, unitCost] = [unit.wholesale, unit.halfWholesale, unit.cost].map(optionalMinor);
    if (factor === null || factor <= 0) return { ok: false, field: "units.factor" };
    if (retail === null) return { ok: false, field: "units.retail" };
    if (wholesale === false || halfWholesale === false || unitCost === false) return { ok: false, field: "units.prices" };
    units.push({
      uid: unit.uid,
      unitName: unit.unitName,
      barcode: unit.barcode,
      conversionFactor: factor,
      priceRetail: retail,
      priceWholesale: wholesale ?? null,
      priceHalfWholesale: halfWholesale ?? null,
      priceCost: unitCost ?? null,
      isBase: unit.isBase,
      isDefault: unit.isDefault,
    });
  }
  const recipe = [];
  for (const line of form.composite ? form.recipe : []) {
    const qty = quantityOf(line.qty);
    if (qty === null || qty <= 0) return { ok: false, field: "recipe.qty" };
    recipe.push({ componentUid: line.componentUid, qtyPerUnit: qty });
  }
  return {
    ok: true,
    draft: {
      uid: form.uid,
      nameAr: form.nameAr,
      nameEn: form.nameEn,
      sku: form.sku,
      barcode: form.barcode,
      plu: form.plu,
      categoryUid: form.categoryUid || null,
      costPrice: cost,
      minStock,
      isActive: form.isActive,
      kind: form.composite ? "composite" : "standard",
      units,
      recipe,
      openingStock: form.uid || form.composite ? 0 : openingStock,
    },
  };
}
