// Saving, soft-deleting and restoring a product with its units and recipe, each in one transaction with an
// event per row. A code that would make a scan ambiguous is refused, naming its holder, before anything is written.
import { xmlSafeText } from "../../common/xml-chars";
import type { Row, SqlValue, StatementDriver } from "../statement-driver";
import { resolveDeviceBranch } from "./branch";
import { quoteName } from "../sql-name";
import { placeholders, selectColumns } from "./sql";
import {
  beginStoreWrite,
  liveRow,
  queueInsert,
  queueNew,
  queueSoftDelete,
  queueUpdate,
  staffStamp,
  type StoreWrite,
  type StoreWriteContext,
} from "./store-writes";

export interface UnitDraft {
  /** An existing unit of the product; none for a new one. */
  readonly uid?: string | null;
  readonly unitName: string;
  readonly barcode: string | null;
  readonly conversionFactor: number;
  readonly priceRetail: number;
  readonly priceWholesale: number | null;
  readonly priceHalfWholesale: number | null;
  readonly priceCost: number | null;
  readonly isBase: boolean;
  readonly isDefault: boolean;
}

export interface RecipeLineDraft {
  readonly componentUid: string;
  readonly qtyPerUnit: number;
}

export interface ProductDraft {
  /** An existing product; none to create one. */
  readonly uid?: string | null;
  readonly nameAr: string;
  readonly nameEn: string | null;
  readonly sku: string | null;
  readonly barcode: string | null;
  readonly plu: string | null;
  readonly categoryUid: string | null;
  readonly costPrice: number;
  readonly minStock: number;
  readonly isActive: boolean;
  readonly kind: "standard" | "composite";
  readonly units: readonly UnitDraft[];
  readonly recipe: readonly RecipeLineDraft[];
  /** Base units on hand when a standard product is created. */
  readonly openingStock?: number;
}

export interface CodeHolder {
  readonly productUid: string;
  readonly nameAr: string | null;
  /** Set when a unit of the holder carries the code. */
  readonly unitName: string | null;
}

export interface CompositeUser {
  readonly productUid: string;
  readonly nameAr: string | null;
}

export type ProductRefusal =
  | { readonly code: "CODE_TAKEN"; readonly value: string; readonly holder: CodeHolder }
  | { readonly code: "IN_RECIPES"; readonly composites: readonly CompositeUser[] }
  | { readonly code: "DUPLICATE_UNIT_BARCODE"; readonly value: string }
  | { readonly code: "INVALID"; readonly field: string }
  | { readonly code: "NOT_FOUND" };

export type ProductWriteResult = { readonly ok: true; readonly uid: string } | { readonly ok: false; readonly refusal: ProductRefusal };

const MAX_NAME = 200;
const MAX_CODE = 64;
const MAX_UNITS = 50;
const MAX_RECIPE = 100;

const trimmedOrNull = (text: string | null | undefined, max: number): string | null | false => {
  if (text === null || text === undefined) return null;
  if (typeof text !== "string") return false;
  const trimmed = text.trim();
  if (trimmed.length > max) return false;
  return trimmed === "" ? null : trimmed;
};
/** A typed or pasted name, without the characters a scanner or paste can bring that no e-invoice may carry. */
const nameOrNull = (text: string | null | undefined, max: number) => trimmedOrNull(typeof text === "string" ? xmlSafeText(text) : text, max);
const isMinor = (value: unknown): value is number => Number.isSafeInteger(value) && (value as number) >= 0;
const isOptionalMinor = (value: unknown) => value === null || isMinor(value);
const positive = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value > 0;
const round3 = (value: number) => Math.round(value * 1000) / 1000;

interface CheckedUnit {
  readonly uid: string | null;
  readonly unitName: string;
  readonly barcode: string | null;
  readonly draft: UnitDraft;
}

interface CheckedProduct {
  readonly values: Readonly<Record<string, SqlValue>>;
  readonly units: readonly CheckedUnit[];
  readonly baseUnitName: string;
  readonly openingStock: number;
}

type Checked<T> = { ok: true; value: T } | { ok: false; refusal: ProductRefusal };
const invalid = (field: string): Checked<never> => ({ ok: false, refusal: { code: "INVALID", field } });

/** The draft as it will be written, or the first field that cannot be. */
export function checkProductDraft(draft: ProductDraft): Checked<CheckedProduct> {
  const nameAr = nameOrNull(draft.nameAr, MAX_NAME);
  if (!nameAr) return invalid("nameAr");
  const nameEn = nameOrNull(draft.nameEn, MAX_NAME);
  if (nameEn === false) return invalid("nameEn");
  const codes: Record<string, string | null> = {};
  for (const field of ["sku", "barcode", "plu"] as const) {
    const code = trimmedOrNull(draft[field], MAX_CODE);
    if (code === false) return invalid(field);
    codes[field] = code;
  }
  if (!isMinor(draft.costPrice)) return invalid("costPrice");
  if (typeof draft.minStock !== "number" || !Number.isFinite(draft.minStock) || draft.minStock < 0) return invalid("minStock");
  if (draft.kind !== "standard" && draft.kind !== "composite") return invalid("kind");
  if (!Array.isArray(draft.units) || draft.units.length === 0 || draft.units.length > MAX_UNITS) return invalid("units");
  if (!Array.isArray(draft.recipe) || draft.recipe.length > MAX_RECIPE || (draft.kind === "standard" && draft.recipe.length > 0)) {
    return invalid("recipe");
  }

  const units: CheckedUnit[] = [];
  const barcodes = new Set<string>();
  for (const unit of draft.units) {
    const unitName = trimmedOrNull(unit.unitName, MAX_NAME);
    if (!unitName) return invalid("units.unitName");
    const barcode = trimmedOrNull(unit.barcode, MAX_CODE);
    if (barcode === false) return invalid("units.barcode");
    if (barcode !== null) {
      if (barcodes.has(barcode)) return { ok: false, refusal: { code: "DUPLICATE_UNIT_BARCODE", value: barcode } };
      barcodes.add(barcode);
    }
    if (!positive(unit.conversionFactor)) return invalid("units.conversionFactor");
    if (!isMinor(unit.priceRetail)) return invalid("units.priceRetail");
    for (const field of ["priceWholesale", "priceHalfWholesale", "priceCost"] as const) {
      if (!isOptionalMinor(unit[field])) return invalid(`units.${field}`);
    }
    if (unit.uid !== undefined && unit.uid !== null && (typeof unit.uid !== "string" || unit.uid === "")) return invalid("units.uid");
    units.push({ uid: unit.uid ?? null, unitName, barcode, draft: unit });
  }
  const bases = units.filter((unit) => unit.draft.isBase);
  if (bases.length !== 1 || bases[0]!.draft.conversionFactor !== 1) return invalid("units.isBase");
  if (units.filter((unit) => unit.draft.isDefault).length > 1) return invalid("units.isDefault");

  const components = new Set<string>();
  for (const line of draft.recipe) {
    if (typeof line.componentUid !== "string" || line.componentUid === "" || components.has(line.componentUid)) return invalid("recipe");
    if (!positive(line.qtyPerUnit)) return invalid("recipe.qtyPerUnit");
    components.add(line.componentUid);
  }

  const openingStock = draft.openingStock ?? 0;
  if (typeof openingStock !== "number" || !Number.isFinite(openingStock) || openingStock < 0) return invalid("openingStock");
  if (openingStock > 0 && (draft.kind === "composite" || draft.uid)) return invalid("openingStock");

  return {
    ok: true,
    value: {
      values: {
        name_ar: nameAr,
        name_en: nameEn,
        sku: codes.sku!,
        barcode: codes.barcode!,
        plu: codes.plu!,
        category_uid: draft.categoryUid || null,
        cost_price: draft.costPrice,
        min_stock: round3(draft.minStock),
        unit: bases[0]!.unitName,
        is_active: draft.isActive ? 1 : 0,
        kind: draft.kind,
      },
      units,
      baseUnitName: bases[0]!.unitName,
      openingStock: round3(openingStock),
    },
  };
}

/**
 * The first of the codes, in the order given, that another live product holds as its barcode, SKU or
 * PLU, or that a live unit of another product carries as its barcode.
 */
export async function findCodeHolder(
  tx: StatementDriver,
  tenantId: string,
  ownUid: string,
  codes: readonly string[],
): Promise<{ value: string; holder: CodeHolder } | null> {
  const wanted = [...new Set(codes)];
  if (wanted.length === 0) return null;
  const list = placeholders(wanted.length);
  const rows = await tx.all<{ product_uid: string; name_ar: unknown; unit_name: unknown; barcode: unknown; sku: unknown; plu: unknown }>(
    `SELECT "uid" AS "product_uid", "name_ar", NULL AS "unit_name", "barcode", "sku", "plu" FROM "products" ` +
      `WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "uid" <> ? ` +
      `AND ("barcode" IN (${list}) OR "sku" IN (${list}) OR "plu" IN (${list})) ` +
      `UNION ALL SELECT u."product_uid", p."name_ar", u."unit_name", u."barcode", NULL, NULL FROM "product_units" AS u ` +
      `LEFT JOIN "products" AS p ON p."tenant_id" = u."tenant_id" AND p."uid" = u."product_uid" ` +
      `WHERE u."tenant_id" = ? AND u."deleted_at" IS NULL AND u."product_uid" <> ? AND u."barcode" IN (${list}) ` +
      `ORDER BY 1`,
    [tenantId, ownUid, ...wanted, ...wanted, ...wanted, tenantId, ownUid, ...wanted],
  );
  for (const value of codes) {
    const row = rows.find((r) => r.barcode === value || r.sku === value || r.plu === value);
    if (row) {
      const text = (v: unknown) => (typeof v === "string" ? v : null);
      return { value, holder: { productUid: String(row.product_uid), nameAr: text(row.name_ar), unitName: text(row.unit_name) } };
    }
  }
  return null;
}

async function checkRecipe(tx: StatementDriver, tenantId: string, ownUid: string, recipe: readonly RecipeLineDraft[]): Promise<boolean> {
  if (recipe.length === 0) return true;
  const uids = recipe.map((line) => line.componentUid);
  if (uids.includes(ownUid)) return false;
  const rows = await tx.all<{ uid: string }>(
    `SELECT "uid" FROM "products" WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "kind" <> 'composite' ` +
      `AND "uid" IN (${placeholders(uids.length)})`,
    [tenantId, ...uids],
  );
  return rows.length === uids.length;
}

const unitValues = (unit: CheckedUnit, isDefault: boolean): Record<string, SqlValue> => ({
  unit_name: unit.unitName,
  barcode: unit.barcode,
  conversion_factor: unit.draft.conversionFactor,
  price_retail: unit.draft.priceRetail,
  price_wholesale: unit.draft.priceWholesale,
  price_half_wholesale: unit.draft.priceHalfWholesale,
  price_cost: unit.draft.priceCost,
  is_base_unit: unit.draft.isBase ? 1 : 0,
  is_default: isDefault ? 1 : 0,
});

const liveChildren = (tx: StatementDriver, table: string, tenantId: string, productUid: string) =>
  tx.all(`SELECT ${selectColumns(table)} FROM ${quoteName(table)} WHERE "tenant_id" = ? AND "product_uid" = ? AND "deleted_at" IS NULL ORDER BY "uid"`, [
    tenantId,
    productUid,
  ]);

/** Creates the product (no uid in the draft) or edits it, with its units, recipe and opening stock. */
export async function saveProduct(driver: StatementDriver, context: StoreWriteContext, draft: ProductDraft): Promise<ProductWriteResult> {
  const checked = checkProductDraft(draft);
  if (!checked.ok) return checked;
  const { values, units, openingStock } = checked.value;
  const { tenantId, staffUid } = context;
  const write = beginStoreWrite(context);
  const creating = !draft.uid;
  const productUid = draft.uid || write.newId();
  const codes = [values.barcode, values.sku, values.plu, ...units.map((unit) => unit.barcode)].filter(
    (code): code is string => typeof code === "string",
  );

  return driver.transaction(async (tx): Promise<ProductWriteResult> => {
    const before = creating ? null : await liveRow(tx, "products", tenantId, productUid);
    if (!creating && before === null) return { ok: false, refusal: { code: "NOT_FOUND" } };
    const taken = await findCodeHolder(tx, tenantId, productUid, codes);
    if (taken) return { ok: false, refusal: { code: "CODE_TAKEN", ...taken } };
    if (!(await checkRecipe(tx, tenantId, productUid, draft.recipe))) return { ok: false, refusal: { code: "INVALID", field: "recipe" } };

    if (before === null) {
      queueNew(write, "products", context, productUid, values);
    } else {
      queueUpdate(write, "products", tenantId, before, values, staffUid);
    }
    const baseUid = await writeUnits(tx, write, context, productUid, units);
    if (baseUid === null) return { ok: false, refusal: { code: "INVALID", field: "units.uid" } };
    await writeRecipe(tx, write, context, productUid, draft.recipe);
    if (openingStock > 0) {
      queueInsert(write, "stock_movements", {
        uid: write.newId(),
        tenant_id: tenantId,
        product_uid: productUid,
        unit_uid: baseUid,
        qty_delta: openingStock,
        reason: "opening",
        ref_type: "product",
        ref_uid: productUid,
        device_uid: context.deviceId,
        staff_uid: staffUid,
        notes: null,
        batch_uid: null,
        created_at: write.at,
        branch_uid: await resolveDeviceBranch(tx, tenantId, context.deviceId),
      });
    }
    await write.writes.send(tx);
    return { ok: true, uid: productUid };
  });
}

/** Units named by uid are edited, new ones inserted, live ones left out soft-deleted; answers the base unit's uid. */
async function writeUnits(
  tx: StatementDriver,
  write: StoreWrite,
  context: StoreWriteContext,
  productUid: string,
  units: readonly CheckedUnit[],
): Promise<string | null> {
  const { tenantId, staffUid } = context;
  const existing = new Map((await liveChildren(tx, "product_units", tenantId, productUid)).map((row) => [String(row.uid), row]));
  if (units.some((unit) => unit.uid !== null && !existing.has(unit.uid))) return null;
  const kept = new Set(units.flatMap((unit) => (unit.uid ? [unit.uid] : [])));
  // Units leave first so that a barcode they free can be taken by another unit in the same save.
  for (const [uid, row] of existing) if (!kept.has(uid)) queueSoftDelete(write, "product_units", tenantId, row, staffUid);
  const marked = units.findIndex((unit) => unit.draft.isDefault);
  const defaultIndex = marked >= 0 ? marked : units.findIndex((unit) => unit.draft.isBase);
  let baseUid = "";
  units.forEach((unit, index) => {
    const values = unitValues(unit, index === defaultIndex);
    const uid = unit.uid ?? write.newId();
    if (unit.uid) queueUpdate(write, "product_units", tenantId, existing.get(unit.uid)!, values, staffUid);
    else {
      queueNew(write, "product_units", context, uid, { product_uid: productUid, ...values });
    }
    if (unit.draft.isBase) baseUid = uid;
  });
  return baseUid;
}

/** Recipe lines are kept by component: a live line per component, edited, added or soft-deleted. */
async function writeRecipe(
  tx: StatementDriver,
  write: StoreWrite,
  context: StoreWriteContext,
  productUid: string,
  recipe: readonly RecipeLineDraft[],
): Promise<void> {
  const { tenantId, staffUid } = context;
  const existing = new Map<string, Row>();
  for (const row of await liveChildren(tx, "product_recipe_items", tenantId, productUid)) existing.set(String(row.component_product_uid), row);
  const wanted = new Set(recipe.map((line) => line.componentUid));
  for (const [component, row] of existing) if (!wanted.has(component)) queueSoftDelete(write, "product_recipe_items", tenantId, row, staffUid);
  recipe.forEach((line, index) => {
    const values = { qty_per_unit: line.qtyPerUnit, sort_order: index };
    const row = existing.get(line.componentUid);
    if (row) queueUpdate(write, "product_recipe_items", tenantId, row, values, staffUid);
    else {
      queueNew(write, "product_recipe_items", context, write.newId(), {
        product_uid: productUid,
        component_product_uid: line.componentUid,
        ...values,
      });
    }
  });
}

/** The live composite products whose live recipe lines draw on the product, by name. */
async function compositesUsing(tx: StatementDriver, tenantId: string, componentUid: string): Promise<CompositeUser[]> {
  const rows = await tx.all<{ uid: string; name_ar: unknown }>(
    `SELECT DISTINCT p."uid", p."name_ar" FROM "product_recipe_items" AS r JOIN "products" AS p ON p."tenant_id" = r."tenant_id" ` +
      `AND p."uid" = r."product_uid" AND p."deleted_at" IS NULL WHERE r."tenant_id" = ? AND r."component_product_uid" = ? ` +
      `AND r."deleted_at" IS NULL ORDER BY p."name_ar", p."uid"`,
    [tenantId, componentUid],
  );
  return rows.map((row) => ({ productUid: String(row.uid), nameAr: typeof row.name_ar === "string" ? row.name_ar : null }));
}

/**
 * Soft-deletes the product with its live units and recipe lines. Refused while a live composite's recipe
 * draws on it (the composite would go on taking stock from a product no one can see), naming them.
 */
export async function deleteProduct(driver: StatementDriver, context: StoreWriteContext, uid: string): Promise<ProductWriteResult> {
  const { tenantId, staffUid } = context;
  const write = beginStoreWrite(context);
  return driver.transaction(async (tx): Promise<ProductWriteResult> => {
    const product = await liveRow(tx, "products", tenantId, uid);
    if (product === null) return { ok: false, refusal: { code: "NOT_FOUND" } };
    const composites = await compositesUsing(tx, tenantId, uid);
    if (composites.length > 0) return { ok: false, refusal: { code: "IN_RECIPES", composites } };
    queueSoftDelete(write, "products", tenantId, product, staffUid);
    for (const table of ["product_units", "product_recipe_items"]) {
      for (const row of await liveChildren(tx, table, tenantId, uid)) queueSoftDelete(write, table, tenantId, row, staffUid);
    }
    await write.writes.send(tx);
    return { ok: true, uid };
  });
}

/**
 * Brings a deleted product back with the units and recipe lines deleted with it, so that it scans and
 * prices as before. Refused naming the holder when any of its codes (barcode, SKU, PLU, a unit's barcode)
 * is held by a live product or unit, in whichever column; a recipe line whose component is gone stays out.
 */
export async function restoreProduct(driver: StatementDriver, context: StoreWriteContext, uid: string): Promise<ProductWriteResult> {
  const { tenantId, staffUid } = context;
  const write = beginStoreWrite(context);
  return driver.transaction(async (tx): Promise<ProductWriteResult> => {
    const product = await tx.get(
      `SELECT ${selectColumns("products")} FROM "products" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NOT NULL`,
      [tenantId, uid],
    );
    if (!product) return { ok: false, refusal: { code: "NOT_FOUND" } };
    const withIt = (table: string) =>
      tx.all(`SELECT ${selectColumns(table)} FROM ${quoteName(table)} WHERE "tenant_id" = ? AND "product_uid" = ? AND "deleted_at" = ? ORDER BY "uid"`, [
        tenantId,
        uid,
        product.deleted_at as SqlValue,
      ]);
    const [units, recipe] = await Promise.all([withIt("product_units"), withIt("product_recipe_items")]);
    const codes = [product.barcode, product.sku, product.plu, ...units.map((unit) => unit.barcode)].filter(
      (code): code is string => typeof code === "string" && code !== "",
    );
    const taken = await findCodeHolder(tx, tenantId, uid, codes);
    if (taken) return { ok: false, refusal: { code: "CODE_TAKEN", ...taken } };
    const liveComponents = new Set(
      recipe.length === 0
        ? []
        : (
            await tx.all<{ uid: string }>(
              `SELECT "uid" FROM "products" WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "uid" IN (${placeholders(recipe.length)})`,
              [tenantId, ...recipe.map((line) => line.component_product_uid as SqlValue)],
            )
          ).map((row) => row.uid),
    );
    const back = (table: string, row: Row) =>
      queueUpdate(write, table, tenantId, row, { deleted_at: null, ...staffStamp(table, "deleted_by_staff_uid", null) }, staffUid);
    back("products", product);
    for (const unit of units) back("product_units", unit);
    for (const line of recipe) if (liveComponents.has(String(line.component_product_uid))) back("product_recipe_items", line);
    await write.writes.send(tx);
    return { ok: true, uid };
  });
}

/** The product's live recipe lines in their order. */
/** A composite's live recipe lines, each with its component's Arabic name ("component_name"). */
export function listRecipeLines(driver: StatementDriver, tenantId: string, productUid: string): Promise<Row[]> {
  return driver.all(
    `SELECT ${selectColumns("product_recipe_items", "r")}, c."name_ar" AS "component_name" FROM "product_recipe_items" AS r ` +
      `LEFT JOIN "products" AS c ON c."tenant_id" = r."tenant_id" AND c."uid" = r."component_product_uid" ` +
      `WHERE r."tenant_id" = ? AND r."product_uid" = ? AND r."deleted_at" IS NULL ORDER BY r."sort_order", r."uid"`,
    [tenantId, productUid],
  );
}
