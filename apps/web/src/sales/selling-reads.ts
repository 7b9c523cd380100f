// What the selling screen reads from the shop database besides the catalogue search: the shop's settings,
// a product's units, the live offers and coupons, and a customer's loyalty points. Each row is checked here,
// between the database and the pricing: a row that cannot be priced is set aside with its reason.
import type { Row, StatementDriver } from "../local-db/statement-driver";
import { readCoupon, type Coupon } from "./coupon";
import { pointsHeld } from "./loyalty";
import type { Currency } from "../common/money";
import { readRule, type PromotionRule } from "./promotion-rules";
import { gather, readRow, type ImpairedRow, type Readings } from "./row-reading";
import { readShopSettings, type ShopSettings } from "./shop-settings";
import { readUnit, type ProductUnit } from "./units";
import { SELLABLE_COLUMNS } from "./sellable-product";
import { qualifiedColumns } from "../local-db/repository/sql";

/**
 * The shop's selling settings, or null when neither the shop nor its cloud account names a country we sell
 * in: the till then shows no prices and records no invoices.
 */
export async function loadShopSettings(
  db: StatementDriver,
  tenantId: string,
  accountCountry: string | null,
): Promise<ShopSettings | null> {
  return readShopSettings(await loadSettingValues(db, tenantId), accountCountry);
}

export async function loadSettingValues(db: StatementDriver, tenantId: string): Promise<Map<string, string>> {
  const rows = await db.all<{ key: string; value: string }>(
    `SELECT "key", "value" FROM "store_settings" WHERE "tenant_id" = ? AND "deleted_at" IS NULL`,
    [tenantId],
  );
  return new Map(rows.map((row) => [row.key, row.value]));
}

const UNIT_NAMES = [
  "uid",
  "unit_name",
  "conversion_factor",
  "price_retail",
  "price_wholesale",
  "price_half_wholesale",
  "price_cost",
  "is_base_unit",
  "is_default",
] as const;
const UNIT_COLUMNS = UNIT_NAMES.map((name) => `"${name}"`).join(", ");

/** A product's live units in a steady order, so "the first unit" means the same on every till. */
export async function loadProductUnits(
  db: StatementDriver,
  tenantId: string,
  productUid: string,
  currency: Currency,
): Promise<Readings<ProductUnit>> {
  const rows = await db.all(
    `SELECT ${UNIT_COLUMNS} FROM "product_units"
     WHERE "tenant_id" = ? AND "product_uid" = ? AND "deleted_at" IS NULL ORDER BY "created_at", "uid"`,
    [tenantId, productUid],
  );
  return gather(rows.map((row) => readUnit(row, currency)));
}

export async function loadPromotionRules(db: StatementDriver, tenantId: string): Promise<Readings<PromotionRule>> {
  const rows = await db.all(
    `SELECT "uid", "name_ar", "name_en", "type", "value", "applies_to", "target_uid", "min_purchase", "starts_at",
       "ends_at", "is_active"
     FROM "discounts" WHERE "tenant_id" = ? AND "is_active" = 1 AND "deleted_at" IS NULL ORDER BY "uid"`,
    [tenantId],
  );
  return gather(rows.map(readRule));
}

/** A scanned code's product with the columns selling reads of it, the unit the code named (if any), and its live units. */
export interface ScannedProduct {
  readonly product: Row;
  readonly matchedUnitUid: string | null;
  readonly units: Readings<ProductUnit>;
}

/** The unit columns of the scan's statement are named apart from the product's, which share some names. */
const UNIT_KEY = "unit:";
/** Only what selling reads of the product: every byte of the answer crosses the bridge while the cashier waits. */
const SCANNED_PRODUCT_COLUMNS = qualifiedColumns("p", SELLABLE_COLUMNS);
const unitKey = (name: string) => `${UNIT_KEY}${name}`;

/**
 * The sellable product whose barcode is the code, else the one owning a live unit with that barcode, with all
 * its live units (in the order `loadProductUnits` gives), in one statement: a scan costs one round trip. Null
 * when neither names a sellable product; the catalogue's wider search then has its say.
 */
export async function loadScannedProduct(
  db: StatementDriver,
  tenantId: string,
  code: string,
  currency: Currency,
): Promise<ScannedProduct | null> {
  const sellable = `p."tenant_id" = ? AND p."deleted_at" IS NULL AND p."is_active" = 1`;
  const rows = await db.all(
    `WITH "hit" AS (
       SELECT p."uid" AS "product_uid", NULL AS "unit_uid", 0 AS "via" FROM "products" AS p
         WHERE ${sellable} AND p."barcode" = ?
       UNION ALL SELECT u."product_uid", u."uid", 1 FROM "product_units" AS u JOIN "products" AS p ON p."uid" = u."product_uid"
         WHERE u."tenant_id" = ? AND u."deleted_at" IS NULL AND u."barcode" = ? AND ${sellable}
       ORDER BY "via" LIMIT 1)
     SELECT ${SCANNED_PRODUCT_COLUMNS}, "hit"."unit_uid" AS "matched_unit_uid",
       ${UNIT_NAMES.map((name) => `u."${name}" AS "${unitKey(name)}"`).join(", ")}
     FROM "hit" JOIN "products" AS p ON p."uid" = "hit"."product_uid"
     LEFT JOIN "product_units" AS u ON u."product_uid" = p."uid" AND +u."tenant_id" = ? AND u."deleted_at" IS NULL
     ORDER BY u."created_at", u."uid"`,
    [tenantId, code, tenantId, code, tenantId, tenantId],
  );
  const [first] = rows;
  if (!first) return null;
  const { matched_unit_uid: matched, ...joined } = first;
  const product = Object.fromEntries(Object.entries(joined).filter(([key]) => !key.startsWith(UNIT_KEY)));
  // A product without live units comes back once, its unit columns empty.
  const unitRows = rows
    .filter((row) => (row[unitKey("uid")] ?? null) !== null)
    .map((row) => Object.fromEntries(UNIT_NAMES.map((name) => [name, row[unitKey(name)]])));
  return {
    product,
    matchedUnitUid: typeof matched === "string" ? matched : null,
    units: gather(unitRows.map((row) => readUnit(row, currency))),
  };
}

/** Inactive coupons are kept, so a cashier hears "inactive" rather than "unknown code". */
export async function loadCoupons(db: StatementDriver, tenantId: string): Promise<Readings<Coupon>> {
  const rows = await db.all(
    `SELECT "uid", "code", "type", "value", "min_purchase", "max_uses", "used_count", "starts_at", "ends_at",
       "is_active"
     FROM "coupons" WHERE "tenant_id" = ? AND "deleted_at" IS NULL ORDER BY "uid"`,
    [tenantId],
  );
  return gather(rows.map(readCoupon));
}

/** A customer's points; one entry that is not a whole number leaves them unknown (null) with its reason. */
export async function loadPointsHeld(
  db: StatementDriver,
  tenantId: string,
  customerUid: string,
): Promise<{ readonly points: number | null; readonly impaired: ImpairedRow[] }> {
  const rows = await db.all(
    `SELECT "uid", "points_delta" FROM "loyalty_transactions" WHERE "tenant_id" = ? AND "customer_uid" = ?`,
    [tenantId, customerUid],
  );
  const { values, impaired } = gather(rows.map((row) => readRow("loyalty", row, (f) => f.whole("points_delta"))));
  return { points: impaired.length > 0 ? null : pointsHeld(values), impaired };
}

/** The role of each active staff member of the shop, to judge who may approve a typed price. */
export async function loadStaffRoles(db: StatementDriver, tenantId: string): Promise<Map<string, string>> {
  const rows = await db.all(
    `SELECT "uid", "role" FROM "staff_users" WHERE "tenant_id" = ? AND "is_active" = 1 AND "deleted_at" IS NULL`,
    [tenantId],
  );
  return new Map(
    rows.flatMap((row) => (typeof row.uid === "string" && typeof row.role === "string" ? [[row.uid, row.role]] : [])),
  );
}
