// Finding products in the shop database from what was typed or scanned. The database is asked with the text
// as typed and then with its normalised spellings; the answers are merged and ranked in search-text.
import type { SqliteDriver, SqlValue } from "../local-db/sqlite-driver";
import { pluCandidates } from "./scale-label";
import {
  containsNormalized,
  likeContains,
  mergePasses,
  normalizeSearchText,
  rankHits,
  searchPasses,
  type SearchHit,
  type SearchProduct,
} from "./search-text";

export interface CatalogueProduct extends SearchProduct {
  readonly plu: string | null;
  /** Minor units per base unit. */
  readonly cost_price: number;
}

export const SEARCH_LIMIT = 60;

/** What a scanner sends; shorter numbers are typed SKUs and PLUs. */
const BARCODE_LIKE = /^\d{6,}$/;

const COLUMNS = ["uid", "name_ar", "name_en", "sku", "barcode", "plu", "category_uid", "cost_price"]
  .map((name) => `p."${name}" AS "${name}"`)
  .join(", ");
const SELLABLE = `p."tenant_id" = ? AND p."is_active" = 1 AND p."deleted_at" IS NULL`;
const TEXT_MATCH = `p."sku" = ? OR p."plu" = ? OR p."name_ar" LIKE ? ESCAPE '\\' OR p."name_en" LIKE ? ESCAPE '\\'
  OR p."sku" LIKE ? ESCAPE '\\'`;

const BY_NAME = `p."name_ar", p."uid"`;

type Row = CatalogueProduct & Record<string, unknown>;

/** One question to the database with one text: the barcode, unit barcode, code and name matches, in order. */
export async function searchCatalogue(
  db: SqliteDriver,
  tenantId: string,
  typed: string,
  limit: number = SEARCH_LIMIT,
): Promise<SearchHit<CatalogueProduct>[]> {
  const text = typed.trim();
  // Parameters in the order of their placeholders: the WHERE's, then the ORDER BY's.
  const products = (where: string, params: SqlValue[], order = BY_NAME) =>
    db.all<Row>(`SELECT ${COLUMNS} FROM "products" AS p WHERE ${SELLABLE} AND (${where}) ORDER BY ${order} LIMIT ?`, [
      tenantId,
      ...params,
      limit,
    ]);
  const hits = (rows: readonly Row[], unit?: { uid: string; product_uid: string }) =>
    rows.map((product) => ({
      product,
      matchedUnitUid: unit !== undefined && unit.product_uid === product.uid ? unit.uid : null,
    }));

  if (text === "") return hits(await products("1 = 1", []));

  if (BARCODE_LIKE.test(text)) {
    const byBarcode = await products(`p."barcode" = ?`, [text]);
    if (byBarcode.length > 0) return hits(byBarcode);
    const byUnit = await db.all<Row & { matched_unit_uid: string }>(
      `SELECT ${COLUMNS}, u."uid" AS "matched_unit_uid" FROM "product_units" AS u
       JOIN "products" AS p ON p."uid" = u."product_uid"
       WHERE u."tenant_id" = ? AND u."barcode" = ? AND u."deleted_at" IS NULL AND ${SELLABLE}
       ORDER BY u."uid" LIMIT ?`,
      [tenantId, text, tenantId, limit],
    );
    if (byUnit.length > 0) {
      return byUnit.map(({ matched_unit_uid, ...product }) => ({
        product,
        matchedUnitUid: matched_unit_uid,
      }));
    }
  }

  const pattern = likeContains(text);
  const textParams = [text, text, pattern, pattern, pattern];
  const unit = await db.get<{ uid: string; product_uid: string }>(
    `SELECT "uid", "product_uid" FROM "product_units"
     WHERE "tenant_id" = ? AND "barcode" = ? AND "deleted_at" IS NULL ORDER BY "uid" LIMIT 1`,
    [tenantId, text],
  );
  const productBarcode =
    unit === undefined &&
    (await db.get(
      `SELECT 1 AS "found" FROM "products" WHERE "tenant_id" = ? AND "barcode" = ? AND "deleted_at" IS NULL`,
      [tenantId, text],
    )) !== undefined;
  if (unit === undefined && !productBarcode) return hits(await products(TEXT_MATCH, textParams));

  // A code that some product or unit carries exactly: that product leads, the name matches follow.
  const unitProduct = unit?.product_uid ?? null;
  const rows = await products(
    `p."barcode" = ? OR p."uid" = ? OR ${TEXT_MATCH}`,
    [text, unitProduct, ...textParams, text, unitProduct],
    `CASE WHEN p."barcode" = ? OR p."uid" = ? THEN 0 ELSE 1 END, ${BY_NAME}`,
  );
  return hits(rows, unit);
}

export interface FindOptions {
  readonly limit?: number;
  readonly categoryUid?: string | null;
}

/**
 * The search box and scanned codes: the typed text, then its normalised spellings, so "احمد" finds "أحمد";
 * when no pass finds anything, every sellable product is tried by the normalised containment.
 */
export async function findProducts(
  db: SqliteDriver,
  tenantId: string,
  typed: string,
  { limit = SEARCH_LIMIT, categoryUid = null }: FindOptions = {},
): Promise<SearchHit<CatalogueProduct>[]> {
  const answers: SearchHit<CatalogueProduct>[][] = [];
  for (const text of searchPasses(typed)) answers.push(await searchCatalogue(db, tenantId, text, limit));
  let merged = mergePasses(typed, answers, limit);
  const normalized = normalizeSearchText(typed);
  if (merged.length === 0 && normalized !== "") {
    const everything = await db.all<Row>(`SELECT ${COLUMNS} FROM "products" AS p WHERE ${SELLABLE} ORDER BY ${BY_NAME}`, [
      tenantId,
    ]);
    merged = everything
      .filter((product) => containsNormalized(product, normalized))
      .slice(0, limit)
      .map((product) => ({ product, matchedUnitUid: null }));
  }
  return rankHits(merged, typed, categoryUid);
}

/** The product behind a scale label's item code: by PLU (with and without leading zeros), then SKU, then barcode. */
export async function findScaleItem(
  db: SqliteDriver,
  tenantId: string,
  itemCode: string,
): Promise<CatalogueProduct | null> {
  const one = (where: string, params: SqlValue[]) =>
    db.get<Row>(`SELECT ${COLUMNS} FROM "products" AS p WHERE ${SELLABLE} AND ${where} ORDER BY p."uid" LIMIT 1`, [
      tenantId,
      ...params,
    ]);
  for (const plu of pluCandidates(itemCode)) {
    const found = await one(`p."plu" = ?`, [plu]);
    if (found) return found;
  }
  return (await one(`p."sku" = ?`, [itemCode])) ?? (await one(`p."barcode" = ?`, [itemCode])) ?? null;
}
