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

const UNIT_COLUMNS = `"uid", "unit_name", "conversion_factor", "price_retail", "price_wholesale", "price_half_wholesale",
  "price_cost", "is_base_unit", "is_default"`;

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

/**
 * The live units of the products a scanned code names, by the product's barcode or by one of its units',
 * grouped by product in the order `loadProductUnits` gives. Asked beside the search for the code, so a
 * scanned product's units come back in the same round trip as the product.
 */
export async function loadUnitsForCode(
  db: StatementDriver,
  tenantId: string,
  code: string,
  currency: Currency,
): Promise<Map<string, Readings<ProductUnit>>> {
  const rows = await db.all(
    // The unary plus keeps SQLite on the units of the few products named, not walking the shop's whole
    // tenant index of units against the list.
    `SELECT "product_uid", ${UNIT_COLUMNS} FROM "product_units"
     WHERE +"tenant_id" = ? AND "deleted_at" IS NULL AND "product_uid" IN (
       SELECT "uid" FROM "products" WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "barcode" IS NOT NULL AND "barcode" = ?
       UNION SELECT "product_uid" FROM "product_units"
         WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "barcode" IS NOT NULL AND "barcode" = ?)
     ORDER BY "product_uid", "created_at", "uid"`,
    [tenantId, tenantId, code, tenantId, code],
  );
  const byProduct = new Map<string, Row[]>();
  for (const row of rows) {
    const uid = String(row.product_uid);
    byProduct.set(uid, [...(byProduct.get(uid) ?? []), row]);
  }
  return new Map([...byProduct].map(([uid, unitRows]) => [uid, gather(unitRows.map((row) => readUnit(row, currency)))]));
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
