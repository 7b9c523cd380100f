// Stock per batch, first expiring first: the order in which sales draw on batches.
import { isCalendarDay } from "../../common/local-date";
import { roundQuantity } from "../../common/quantity";
import type { StatementDriver } from "../statement-driver";
import { countedLedger } from "./ledger";

export interface BatchBalance {
  uid: string;
  batchNumber: string;
  /** "YYYY-MM-DD", or null for a batch that does not expire. */
  expiryDate: string | null;
  receivedAt: string;
  qty: number;
}

export interface ExpiredBatch {
  batchUid: string;
  batchNumber: string;
  expiryDate: string;
  qty: number;
}

interface BalanceRow {
  product_uid: string;
  uid: string;
  batch_number: string;
  expiry_date: string | null;
  received_at: string;
  qty: number;
}

/** Each listed product's live batches with their ledger quantity in the branch; a product without batches is absent. */
export async function batchBalancesMany(
  driver: StatementDriver,
  tenantId: string,
  branch: string,
  productUids: readonly string[],
): Promise<Map<string, BatchBalance[]>> {
  const uids = [...new Set(productUids)];
  const balances = new Map<string, BatchBalance[]>();
  if (uids.length === 0) return balances;
  const ledger = countedLedger(tenantId, branch, uids);
  const rows = await driver.all<BalanceRow & Record<string, unknown>>(
    `${ledger.sql} SELECT pb."product_uid" AS "product_uid", pb."uid" AS "uid", pb."batch_number" AS "batch_number", ` +
      `pb."expiry_date" AS "expiry_date", pb."received_at" AS "received_at", TOTAL(c."qty") AS "qty" ` +
      `FROM "product_batches" AS pb ` +
      `LEFT JOIN "counted" AS c ON c."product_uid" = pb."product_uid" AND c."batch_uid" = pb."uid" ` +
      // The unary plus leads SQLite to the listed products' batches rather than through every batch of the shop.
      `WHERE +pb."tenant_id" = ? AND pb."deleted_at" IS NULL AND pb."product_uid" IN (SELECT "product_uid" FROM "wanted") ` +
      `GROUP BY pb."uid" ORDER BY pb."expiry_date" IS NULL, pb."expiry_date", pb."received_at", pb."uid"`,
    [...ledger.params, tenantId],
  );
  for (const row of rows) {
    const list = balances.get(row.product_uid) ?? [];
    list.push({
      uid: row.uid,
      batchNumber: row.batch_number,
      expiryDate: row.expiry_date,
      receivedAt: row.received_at,
      qty: roundQuantity(row.qty),
    });
    balances.set(row.product_uid, list);
  }
  return balances;
}

/** The batches that still hold stock past their expiry date, by product; products without any are absent. */
export function expiredBatches(balances: Map<string, BatchBalance[]>, today: string): Map<string, ExpiredBatch[]> {
  const day = calendarDate(today);
  const expired = new Map<string, ExpiredBatch[]>();
  for (const [productUid, batches] of balances) {
    const past = batches.filter((b) => b.qty > 0 && b.expiryDate !== null && calendarDate(b.expiryDate) < day);
    if (past.length === 0) continue;
    expired.set(
      productUid,
      past.map((b) => ({ batchUid: b.uid, batchNumber: b.batchNumber, expiryDate: b.expiryDate as string, qty: b.qty })),
    );
  }
  return expired;
}

/** The date itself once it is a real calendar day written YYYY-MM-DD; such texts compare as the days do. */
function calendarDate(text: string): string {
  if (!isCalendarDay(text)) {
    throw new RangeError(`not a calendar date written YYYY-MM-DD: ${text}`);
  }
  return text;
}
