// Finding products in the shop database from what was typed or scanned. The database is asked with the text
// as typed and then with its normalised spellings; the answers are merged and ranked in search-text.
import { searchProducts } from "../local-db/repository/search";
import type { ProductRow } from "../local-db/repository/rows";
import { selectColumns } from "../local-db/repository/sql";
import type { StatementDriver, SqlValue } from "../local-db/statement-driver";
import { pluCandidates } from "./scale-label";
import { containsNormalized, mergePasses, normalizeSearchText, rankHits, searchPasses, type SearchHit } from "./search-text";

export type CatalogueProduct = ProductRow;

export const SEARCH_LIMIT = 60;

const COLUMNS = selectColumns("products", "p");
const SELLABLE = `p."tenant_id" = ? AND p."is_active" = 1 AND p."deleted_at" IS NULL`;

export interface FindOptions {
  readonly limit?: number;
  readonly categoryUid?: string | null;
}

/**
 * The search box and scanned codes: the typed text, then its normalised spellings, so "احمد" finds "أحمد";
 * when no pass finds anything, every sellable product is tried by the normalised containment.
 */
export async function findProducts(
  db: StatementDriver,
  tenantId: string,
  typed: string,
  { limit = SEARCH_LIMIT, categoryUid = null }: FindOptions = {},
): Promise<SearchHit<CatalogueProduct>[]> {
  const answers: SearchHit<CatalogueProduct>[][] = [];
  for (const text of searchPasses(typed)) answers.push(await searchProducts(db, tenantId, text, { limit }));
  let merged = mergePasses(typed, answers, limit);
  const normalized = normalizeSearchText(typed);
  if (merged.length === 0 && normalized !== "") {
    const everything = await db.all<ProductRow>(`SELECT ${COLUMNS} FROM "products" AS p WHERE ${SELLABLE} ORDER BY p."name_ar", p."uid"`, [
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
  db: StatementDriver,
  tenantId: string,
  itemCode: string,
): Promise<CatalogueProduct | null> {
  const one = (where: string, params: SqlValue[]) =>
    db.get<ProductRow>(`SELECT ${COLUMNS} FROM "products" AS p WHERE ${SELLABLE} AND ${where} ORDER BY p."uid" LIMIT 1`, [
      tenantId,
      ...params,
    ]);
  for (const plu of pluCandidates(itemCode)) {
    const found = await one(`p."plu" = ?`, [plu]);
    if (found) return found;
  }
  return (await one(`p."sku" = ?`, [itemCode])) ?? (await one(`p."barcode" = ?`, [itemCode])) ?? null;
}

/** A sellable product by its uid: active and not deleted, or null. */
export const findSellableProduct = (db: StatementDriver, tenantId: string, uid: string): Promise<CatalogueProduct | null> =>
  db.get<ProductRow>(`SELECT ${COLUMNS} FROM "products" AS p WHERE ${SELLABLE} AND p."uid" = ?`, [tenantId, uid]).then((row) => row ?? null);
