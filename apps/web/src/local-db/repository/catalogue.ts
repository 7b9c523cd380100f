// The shop's catalogue as the till reads it: live rows of this shop only.
import type { Row, StatementDriver } from "../statement-driver";
import type { ProductRow } from "./rows";
import { placeholders, selectColumns } from "./sql";

export async function listCategories(driver: StatementDriver, tenantId: string, includeInactive = false): Promise<Row[]> {
  return driver.all(
    `SELECT ${selectColumns("categories")} FROM "categories" WHERE "tenant_id" = ? AND "deleted_at" IS NULL ` +
      `AND (? = 1 OR "is_active" = 1) ORDER BY "sort_order", "name_ar"`,
    [tenantId, includeInactive ? 1 : 0],
  );
}

export async function getProduct(driver: StatementDriver, tenantId: string, uid: string): Promise<ProductRow | null> {
  const row = await driver.get<ProductRow>(
    `SELECT ${selectColumns("products")} FROM "products" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`,
    [tenantId, uid],
  );
  return row ?? null;
}

export async function listProductUnits(driver: StatementDriver, tenantId: string, productUid: string): Promise<Row[]> {
  return driver.all(
    `SELECT ${selectColumns("product_units")} FROM "product_units" WHERE "tenant_id" = ? AND "product_uid" = ? ` +
      `AND "deleted_at" IS NULL ORDER BY "conversion_factor"`,
    [tenantId, productUid],
  );
}

/** The uids among the listed ones of live composite products. */
export async function compositeUids(driver: StatementDriver, tenantId: string, uids: readonly string[]): Promise<string[]> {
  if (uids.length === 0) return [];
  const rows = await driver.all<{ uid: string }>(
    `SELECT "uid" FROM "products" WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "kind" = 'composite' ` +
      `AND "uid" IN (${placeholders(uids.length)})`,
    [tenantId, ...uids],
  );
  return rows.map((row) => row.uid);
}
