// Recent sales and the coupon counts derived from them.
import type { Row, SqlValue, StatementDriver } from "../statement-driver";
import { placeholders, selectColumns } from "./sql";

export async function listRecentInvoices(driver: StatementDriver, tenantId: string, limit = 50): Promise<Row[]> {
  return driver.all(
    `SELECT ${selectColumns("invoices")} FROM "invoices" WHERE "tenant_id" = ? AND "deleted_at" IS NULL ` +
      `ORDER BY "sold_at" DESC, "uid" DESC LIMIT ?`,
    [tenantId, limit],
  );
}

/** The invoice's live items or payments, by uid. */
export async function listInvoiceLines(
  driver: StatementDriver,
  tenantId: string,
  table: "invoice_items" | "invoice_payments",
  invoiceUid: string,
): Promise<Row[]> {
  return driver.all(
    `SELECT ${selectColumns(table)} FROM "${table}" WHERE "tenant_id" = ? AND "invoice_uid" = ? AND "deleted_at" IS NULL ` +
      `ORDER BY "uid"`,
    [tenantId, invoiceUid],
  );
}

/**
 * Sets each coupon's used count to the number of live invoices that carry it,
 * and answers how many counts were wrong. The count is derived on every device
 * from the invoices it holds, so the correction writes no outbox event.
 */
export async function recountCouponRedemptions(
  driver: StatementDriver,
  tenantId: string,
  couponUids?: readonly string[],
): Promise<number> {
  if (couponUids?.length === 0) return 0;
  const { sql, params } = couponRecount(tenantId, new Date().toISOString(), couponUids);
  const { changes } = await driver.run(sql, params);
  return changes;
}

/** The recount as one statement, for writers that send it with their own. */
export function couponRecount(
  tenantId: string,
  now: string,
  couponUids?: readonly string[],
): { sql: string; params: SqlValue[] } {
  const redeemed =
    `(SELECT COUNT(*) FROM "invoices" AS i WHERE i."tenant_id" = "coupons"."tenant_id" ` +
    `AND i."coupon_uid" = "coupons"."uid" AND i."deleted_at" IS NULL)`;
  const chosen = couponUids ? ` AND "uid" IN (${placeholders(couponUids.length)})` : "";
  return {
    sql:
      `UPDATE "coupons" SET "used_count" = ${redeemed}, "updated_at" = ? ` +
      `WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "used_count" IS NOT ${redeemed}${chosen}`,
    params: [now, tenantId, ...(couponUids ?? [])],
  };
}
