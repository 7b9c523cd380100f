// What the selling screen reads from the shop database besides the catalogue search: the shop's settings,
// a product's units, the live offers and coupons, and a customer's loyalty points.
import type { SqliteDriver } from "../local-db/sqlite-driver";
import { couponFromRow, type Coupon, type CouponRow } from "./coupon";
import { pointsHeld } from "./loyalty";
import type { Currency } from "./money";
import { ruleFromRow, type DiscountRow, type PromotionRule } from "./promotion-rules";
import { readShopSettings, type ShopSettings } from "./shop-settings";
import { unitFromRow, type ProductUnit, type ProductUnitRow } from "./units";

/**
 * The shop's selling settings, or null when neither the shop nor its cloud account names a country we sell
 * in: the till then shows no prices and records no invoices.
 */
export async function loadShopSettings(
  db: SqliteDriver,
  tenantId: string,
  accountCountry: string | null,
): Promise<ShopSettings | null> {
  return readShopSettings(await loadSettingValues(db, tenantId), accountCountry);
}

export async function loadSettingValues(db: SqliteDriver, tenantId: string): Promise<Map<string, string>> {
  const rows = await db.all<{ key: string; value: string }>(
    `SELECT "key", "value" FROM "store_settings" WHERE "tenant_id" = ? AND "deleted_at" IS NULL`,
    [tenantId],
  );
  return new Map(rows.map((row) => [row.key, row.value]));
}

const UNIT_COLUMNS = `"uid", "unit_name", "conversion_factor", "price_retail", "price_wholesale", "price_half_wholesale",
  "price_cost", "is_base_unit", "is_default"`;

/** A product's live units in a steady order, so "the first unit" means the same on every till. */
export async function loadProductUnits(
  db: SqliteDriver,
  tenantId: string,
  productUid: string,
  currency: Currency,
): Promise<ProductUnit[]> {
  const rows = await db.all<ProductUnitRow & Record<string, unknown>>(
    `SELECT ${UNIT_COLUMNS} FROM "product_units"
     WHERE "tenant_id" = ? AND "product_uid" = ? AND "deleted_at" IS NULL ORDER BY "created_at", "uid"`,
    [tenantId, productUid],
  );
  return rows.map((row) => unitFromRow(row, currency));
}

export async function loadPromotionRules(db: SqliteDriver, tenantId: string): Promise<PromotionRule[]> {
  const rows = await db.all<DiscountRow & Record<string, unknown>>(
    `SELECT "uid", "name_ar", "name_en", "type", "value", "applies_to", "target_uid", "min_purchase", "starts_at",
       "ends_at", "is_active"
     FROM "discounts" WHERE "tenant_id" = ? AND "is_active" = 1 AND "deleted_at" IS NULL ORDER BY "uid"`,
    [tenantId],
  );
  return rows.map(ruleFromRow);
}

/** Inactive coupons are kept, so a cashier hears "inactive" rather than "unknown code". */
export async function loadCoupons(db: SqliteDriver, tenantId: string): Promise<Coupon[]> {
  const rows = await db.all<CouponRow & Record<string, unknown>>(
    `SELECT "uid", "code", "type", "value", "min_purchase", "max_uses", "used_count", "starts_at", "ends_at",
       "is_active"
     FROM "coupons" WHERE "tenant_id" = ? AND "deleted_at" IS NULL ORDER BY "uid"`,
    [tenantId],
  );
  return rows.map(couponFromRow);
}

export async function loadPointsHeld(db: SqliteDriver, tenantId: string, customerUid: string): Promise<number> {
  const rows = await db.all<{ points_delta: number }>(
    `SELECT "points_delta" FROM "loyalty_transactions" WHERE "tenant_id" = ? AND "customer_uid" = ?`,
    [tenantId, customerUid],
  );
  return pointsHeld(rows.map((row) => row.points_delta));
}
