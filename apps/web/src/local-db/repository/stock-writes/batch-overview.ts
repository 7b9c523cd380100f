// Batches across the shop with their balances at one branch: those expiring within the shop's window, and a
// paged overview of every live batch.
import { addDays, daysBetween, isCalendarDay, localDate } from "../../../common/local-date";
import type { StatementDriver } from "../../statement-driver";
import { batchBalancesMany } from "../batches";
import { containsPattern } from "../search";
import { chunks } from "../chunks";

/** The store setting holding how many days ahead the expiring list looks. */
export const EXPIRY_WINDOW_KEY = "stock.expiry_window_days";
export const DEFAULT_EXPIRY_WINDOW_DAYS = 30;
const MOST_WINDOW_DAYS = 3650;

/** A stored window: whole days from 1 to 3650, anything else the default. */
export function expiryWindowDays(stored: unknown): number {
  if (typeof stored !== "string" || !/^\s*\d{1,4}\s*$/.test(stored)) return DEFAULT_EXPIRY_WINDOW_DAYS;
  const days = Number(stored);
  return days >= 1 && days <= MOST_WINDOW_DAYS ? days : DEFAULT_EXPIRY_WINDOW_DAYS;
}

export async function getExpiryWindowDays(driver: StatementDriver, tenantId: string): Promise<number> {
  const row = await driver.get<{ value: unknown }>(
    `SELECT "value" FROM "store_settings" WHERE "tenant_id" = ? AND "key" = ? AND "deleted_at" IS NULL`,
    [tenantId, EXPIRY_WINDOW_KEY],
  );
  return expiryWindowDays(row?.value);
}

export interface OverviewBatch {
  batchUid: string;
  productUid: string;
  nameAr: string;
  nameEn: string | null;
  batchNumber: string;
  /** As stored: "YYYY-MM-DD", null for a batch that does not expire, or an unreadable text. */
  expiryDate: string | null;
  receivedAt: string;
  qty: number;
}

export interface ExpiringBatch extends OverviewBatch {
  /** Days from today to the expiry, negative once expired; null when the stored date cannot be read. */
  daysLeft: number | null;
}


interface BatchRow {
  uid: string;
  product_uid: string;
  name_ar: string | null;
  name_en: string | null;
  batch_number: string;
  expiry_date: string | null;
  received_at: string;
}

const BATCH_COLUMNS =
  `pb."uid" AS "uid", pb."product_uid" AS "product_uid", p."name_ar" AS "name_ar", p."name_en" AS "name_en", ` +
  `pb."batch_number" AS "batch_number", pb."expiry_date" AS "expiry_date", pb."received_at" AS "received_at"`;
const LIVE_BATCHES =
  `FROM "product_batches" AS pb JOIN "products" AS p ON p."tenant_id" = pb."tenant_id" AND p."uid" = pb."product_uid" ` +
  `AND p."deleted_at" IS NULL WHERE pb."tenant_id" = ? AND pb."deleted_at" IS NULL`;
const FIRST_EXPIRING = `ORDER BY pb."expiry_date" IS NULL, pb."expiry_date", pb."received_at", pb."uid"`;

/** The rows with their balances at the branch, read a few hundred products per statement, all sent together. */
async function withBalances(driver: StatementDriver, tenantId: string, branch: string, rows: readonly BatchRow[]): Promise<OverviewBatch[]> {
  const products = [...new Set(rows.map((row) => row.product_uid))];
  const parts = await Promise.all(chunks(products).map((chunk) => batchBalancesMany(driver, tenantId, branch, chunk)));
  const qty = new Map<string, number>();
  for (const part of parts) for (const balances of part.values()) for (const b of balances) qty.set(b.uid, b.qty);
  return rows.map((row) => ({
    batchUid: row.uid,
    productUid: row.product_uid,
    nameAr: row.name_ar ?? "",
    nameEn: row.name_en,
    batchNumber: row.batch_number,
    expiryDate: row.expiry_date,
    receivedAt: row.received_at,
    qty: qty.get(row.uid) ?? 0,
  }));
}

/**
 * Batches holding stock at the branch whose expiry falls on or before today + windowDays, expired ones included,
 * first expiring first. A batch whose stored expiry is no calendar date is listed too, with daysLeft null, so
 * that it is looked at rather than silently missed.
 */
export async function listExpiringStock(
  driver: StatementDriver,
  tenantId: string,
  branch: string,
  { windowDays, today = localDate() }: { windowDays: number; today?: string },
): Promise<ExpiringBatch[]> {
  if (!isCalendarDay(today)) throw new RangeError(`not a calendar date written YYYY-MM-DD: ${today}`);
  if (!Number.isInteger(windowDays) || windowDays < 0 || windowDays > MOST_WINDOW_DAYS) {
    throw new RangeError(`an expiry window is whole days from 0 to ${MOST_WINDOW_DAYS}, got ${windowDays}`);
  }
  const horizon = addDays(today, windowDays)!;
  const rows = await driver.all<BatchRow & Record<string, unknown>>(
    `SELECT ${BATCH_COLUMNS} ${LIVE_BATCHES} AND pb."expiry_date" IS NOT NULL ` +
      `AND (pb."expiry_date" <= ? OR pb."expiry_date" NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]') ${FIRST_EXPIRING}`,
    [tenantId, horizon],
  );
  const batches = await withBalances(driver, tenantId, branch, rows);
  return batches
    .filter((batch) => batch.qty > 0)
    .map((batch) => ({ ...batch, daysLeft: batch.expiryDate === null ? null : daysBetween(today, batch.expiryDate) }));
}

export interface OverviewQuery {
  /** Matches the product's names, SKU or barcode, or the batch number; blank matches every batch. */
  text?: string;
  limit?: number;
  offset?: number;
}

function matching(text: string | undefined): { sql: string; params: string[] } {
  const trimmed = (text ?? "").trim();
  if (trimmed === "") return { sql: "", params: [] };
  const pattern = containsPattern(trimmed);
  return {
    sql:
      ` AND (p."name_ar" LIKE ? ESCAPE '\\' OR p."name_en" LIKE ? ESCAPE '\\' OR p."sku" LIKE ? ESCAPE '\\' ` +
      `OR p."barcode" = ? OR pb."batch_number" LIKE ? ESCAPE '\\')`,
    params: [pattern, pattern, pattern, trimmed, pattern],
  };
}

/** One page of the shop's live batches, first expiring first, with their balances at the branch. */
export async function listBatchOverview(
  driver: StatementDriver,
  tenantId: string,
  branch: string,
  { text, limit = 50, offset = 0 }: OverviewQuery = {},
): Promise<OverviewBatch[]> {
  if (!Number.isInteger(limit) || limit < 1 || limit > 500) throw new RangeError(`a page holds 1 to 500 batches, got ${limit}`);
  if (!Number.isInteger(offset) || offset < 0) throw new RangeError(`a page starts at a whole number from 0, got ${offset}`);
  const filter = matching(text);
  const rows = await driver.all<BatchRow & Record<string, unknown>>(
    `SELECT ${BATCH_COLUMNS} ${LIVE_BATCHES}${filter.sql} ${FIRST_EXPIRING} LIMIT ? OFFSET ?`,
    [tenantId, ...filter.params, limit, offset],
  );
  return withBalances(driver, tenantId, branch, rows);
}

/** How many live batches the overview holds for the text. */
export async function countBatchOverview(driver: StatementDriver, tenantId: string, { text }: Pick<OverviewQuery, "text"> = {}): Promise<number> {
  const filter = matching(text);
  const row = await driver.get<{ n: number }>(`SELECT COUNT(*) AS "n" ${LIVE_BATCHES}${filter.sql}`, [tenantId, ...filter.params]);
  return Number(row?.n ?? 0);
}
