import { todayStart } from "../../common/local-date";
import type { StatementDriver } from "../../local-db/statement-driver";

export interface TodaySummary {
  salesMinor: number;
  invoiceCount: number;
  profitMinor: number;
}

const whole = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? Math.trunc(value) : 0);

// Completed sales since local midnight.
export async function todaySummary(driver: StatementDriver, tenantId: string, now = new Date()): Promise<TodaySummary> {
  const midnight = todayStart(now).toISOString();
  const row = await driver.get(
    `SELECT COALESCE(SUM("total"), 0) AS "sales", COUNT(*) AS "count", COALESCE(SUM("profit"), 0) AS "profit" FROM "invoices" ` +
      `WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "status" = 'completed' AND "sold_at" >= ?`,
    [tenantId, midnight],
  );
  return { salesMinor: whole(row?.sales), invoiceCount: whole(row?.count), profitMinor: whole(row?.profit) };
}
