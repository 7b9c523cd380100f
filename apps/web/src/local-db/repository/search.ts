// Finding products from what the cashier typed or scanned.
import type { Row, SqlValue, StatementDriver } from "../statement-driver";
import type { ProductRow } from "./rows";
import { selectColumns } from "./sql";
import { COUNT_ALL, counted } from "./counted";

export interface ProductMatch {
  product: ProductRow;
  /** The product unit whose barcode matched, or null. */
  matchedUnitUid: string | null;
}

export interface SearchOptions {
  limit?: number;
  includeInactive?: boolean;
}

export interface CountedMatches {
  readonly matches: ProductMatch[];
  /** How many products the text finds in all, however many `limit` let through. */
  readonly total: number;
}

/** Six or more ASCII digits: what a scanner sends. Shorter numbers are typed SKUs and PLUs. */
export const BARCODE_LIKE = /^[0-9]{6,}$/;

/** A LIKE pattern matching the text anywhere, its wildcards taken literally (with ESCAPE '\'). */
export const containsPattern = (text: string): string => `%${text.replace(/[\\%_]/g, (c) => `\\${c}`)}%`;

export async function searchProducts(driver: StatementDriver, tenantId: string, rawText: string, options: SearchOptions = {}): Promise<ProductMatch[]> {
  return (await searchProductsCounted(driver, tenantId, rawText, options)).matches;
}

/** The search's first matches, and how many products it finds in all (the catalogue pages through them). */
export async function searchProductsCounted(
  driver: StatementDriver,
  tenantId: string,
  rawText: string,
  { limit = 50, includeInactive = false }: SearchOptions = {},
): Promise<CountedMatches> {
  const text = rawText.trim();
  const qualifying = {
    sql: `p."tenant_id" = ? AND p."deleted_at" IS NULL AND (? = 1 OR p."is_active" = 1)`,
    params: [tenantId, includeInactive ? 1 : 0] as SqlValue[],
  };
  const products = async (where: string, params: SqlValue[], order = `p."name_ar"`) =>
    counted(
      await driver.all(
        `SELECT ${selectColumns("products", "p")}, ${COUNT_ALL} FROM "products" AS p WHERE ${qualifying.sql} AND (${where}) ` +
          `ORDER BY ${order} LIMIT ?`,
        [...qualifying.params, ...params, limit],
      ),
    );
  const hits = ({ rows, total }: { rows: Row[]; total: number }, unit: { productUid: string; unitUid: string } | null = null): CountedMatches => ({
    matches: (rows as ProductRow[]).map((product) => ({ product, matchedUnitUid: product.uid === unit?.productUid ? unit.unitUid : null })),
    total,
  });

  if (text === "") return hits(await products("1 = 1", []));

  const barcodeLike = BARCODE_LIKE.test(text);
  // The owner of the text as some unit's barcode: it leads the text matches below.
  const unitOwning = () =>
    driver.get<{ uid: string; product_uid: string }>(
      `SELECT "uid", "product_uid" FROM "product_units" WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "barcode" = ? ` +
        `ORDER BY "uid" LIMIT 1`,
      [tenantId, text],
    );
  const productBarcode = () =>
    driver.get(`SELECT 1 AS "found" FROM "products" WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "barcode" = ?`, [
      tenantId,
      text,
    ]);

  // The lookups a text needs go in one phase: they do not depend on each other's answers.
  let unit: { uid: string; product_uid: string } | undefined;
  let barcodeOwned: boolean;
  if (barcodeLike) {
    const [byBarcode, byUnit, owner] = await Promise.all([
      products(`p."barcode" = ?`, [text]),
      driver.all<ProductRow & { matched_unit_uid: string }>(
        `SELECT ${selectColumns("products", "p")}, u."uid" AS "matched_unit_uid" FROM "product_units" AS u ` +
          `JOIN "products" AS p ON p."uid" = u."product_uid" WHERE u."tenant_id" = ? AND u."deleted_at" IS NULL ` +
          `AND u."barcode" = ? AND ${qualifying.sql} ORDER BY u."uid" LIMIT ?`,
        [tenantId, text, ...qualifying.params, limit],
      ),
      unitOwning(),
    ]);
    if (byBarcode.rows.length > 0) return hits(byBarcode);
    if (byUnit.length > 0) {
      return { matches: byUnit.map(({ matched_unit_uid, ...product }) => ({ product, matchedUnitUid: matched_unit_uid })), total: byUnit.length };
    }
    unit = owner;
    barcodeOwned = unit !== undefined;
  } else {
    // A product's barcode that is not all digits owns the text too.
    const [owner, product] = await Promise.all([unitOwning(), productBarcode()]);
    unit = owner;
    barcodeOwned = unit !== undefined || product !== undefined;
  }
  const pattern = containsPattern(text);
  const textual =
    `p."sku" = ? OR p."plu" = ? OR p."name_ar" LIKE ? ESCAPE '\\' OR p."name_en" LIKE ? ESCAPE '\\' ` +
    `OR p."sku" LIKE ? ESCAPE '\\'`;
  const textualParams = [text, text, pattern, pattern, pattern];

  if (barcodeOwned) {
    const unitProduct = unit?.product_uid ?? null;
    const rows = await products(
      `p."barcode" = ? OR ${textual} OR p."uid" = ?`,
      [text, ...textualParams, unitProduct, text, unitProduct],
      `CASE WHEN p."barcode" = ? OR p."uid" = ? THEN 0 ELSE 1 END, p."name_ar"`,
    );
    return hits(rows, unit ? { productUid: unit.product_uid, unitUid: unit.uid } : null);
  }
  return hits(await products(textual, textualParams));
}
