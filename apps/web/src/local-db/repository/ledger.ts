// The stock ledger: signed base-unit movements, and, once the shop has adopted a
// checkpoint boundary from the cloud, each key's newest checkpoint at or below
// it standing in for the acknowledged movements it covers.
import type { SqlValue } from "../statement-driver";
import { branchTest } from "./branch";
import { valuesList } from "./sql";

/**
 * The adopted boundary, or -1 when there is none. Only digits count: a CAST
 * alone would read "abc" as boundary 0 and drop acknowledged movements.
 */
export const BOUNDARY =
  `COALESCE((SELECT CASE WHEN "value" <> '' AND "value" NOT GLOB '*[^0-9]*' THEN CAST("value" AS INTEGER) END ` +
  `FROM "meta" WHERE "key" = 'ledger.adopted_boundary'), -1)`;

/** The products asked about: their uids, or a SELECT of one column of product uids (for a scope of thousands). */
export type WantedProducts = readonly string[] | { readonly select: string; readonly params: readonly SqlValue[] };

/**
 * The start of a statement over the ledger of the given products in one branch:
 * common table expressions ending in "counted" ("product_uid", "batch_uid",
 * "qty"), one row per movement or checkpoint that counts. A key is a branch,
 * product and batch (NULL batches match each other).
 */
export function countedLedger(
  tenantId: string,
  branch: string,
  products: WantedProducts,
  /** A further condition on the movements of alias m, such as those made before a moment. */
  movementFilter: { sql: string; params: readonly SqlValue[] } = { sql: "1 = 1", params: [] },
): { sql: string; params: SqlValue[] } {
  const checkpointBranch = branchTest("c", branch);
  const movementBranch = branchTest("m", branch);
  const wanted =
    "select" in products ? { sql: products.select, params: products.params } : { sql: valuesList(products.length), params: products };
  // The bare "qty_base" beside MAX() is taken from the row that holds the maximum.
  const sql =
    `WITH "wanted"("product_uid") AS (${wanted.sql}), ` +
    `"boundary"("version") AS (SELECT ${BOUNDARY}), ` +
    `"latest" AS (SELECT c."product_uid" AS "product_uid", c."batch_uid" AS "batch_uid", ` +
    `COALESCE(c."branch_uid", c."tenant_id") AS "branch", MAX(c."boundary_version") AS "version", c."qty_base" AS "qty" ` +
    `FROM "stock_checkpoints" AS c JOIN "boundary" AS b ON b."version" >= 0 AND c."boundary_version" <= b."version" ` +
    `WHERE c."tenant_id" = ? AND c."deleted_at" IS NULL AND c."product_uid" IN (SELECT "product_uid" FROM "wanted") ` +
    `AND ${checkpointBranch.sql} ` +
    `GROUP BY c."product_uid", c."batch_uid", COALESCE(c."branch_uid", c."tenant_id")), ` +
    `"counted"("product_uid", "batch_uid", "qty") AS (` +
    `SELECT m."product_uid", m."batch_uid", m."qty_delta" FROM "stock_movements" AS m CROSS JOIN "boundary" AS b ` +
    `LEFT JOIN "latest" AS l ON l."product_uid" = m."product_uid" AND l."batch_uid" IS m."batch_uid" ` +
    `AND l."branch" = COALESCE(m."branch_uid", m."tenant_id") ` +
    `WHERE m."tenant_id" = ? AND m."product_uid" IN (SELECT "product_uid" FROM "wanted") AND ${movementBranch.sql} ` +
    `AND (b."version" < 0 OR m."sync_version" IS NULL OR m."sync_version" > COALESCE(l."version", -1)) ` +
    `AND (${movementFilter.sql}) ` +
    `UNION ALL SELECT "product_uid", "batch_uid", "qty" FROM "latest")`;
  return {
    sql,
    params: [...wanted.params, tenantId, ...checkpointBranch.params, tenantId, ...movementBranch.params, ...movementFilter.params],
  };
}
