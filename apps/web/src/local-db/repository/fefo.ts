// First-expiry-first-out: the order in which a sale takes stock from a product's batches.
import type { BatchBalance, ExpiredBatch } from "./batches";

/** A batch as one posting sees it: what it held when read, less what earlier lines of the sale took. */
export interface ShelfBatch {
  readonly batch: BatchBalance;
  /** Thousandths of a base unit. */
  left: number;
}

export interface Draw {
  /** Base units taken per batch (null: without batch), in the order taken; all positive. */
  readonly slices: readonly { batchUid: string | null; qty: number }[];
  readonly unbatchedQty: number;
  readonly expired: readonly ExpiredBatch[];
  readonly fromExpiredQty: number;
}

const thousandths = (qty: number): number => Math.round(qty * 1000);

export const shelfOf = (batches: readonly BatchBalance[]): ShelfBatch[] =>
  batches.map((batch) => ({ batch, left: thousandths(batch.qty) }));

/**
 * A batch is expired when its expiry day is before the sale day. A date that is not a calendar date
 * written YYYY-MM-DD cannot be shown to be good, so it counts as expired.
 */
function isExpired(expiryDate: string | null, saleDay: string): boolean {
  if (expiryDate === null) return false;
  if (!/^\d{4}-\d{2}-\d{2}$/.test(expiryDate)) return true;
  return expiryDate < saleDay;
}

/**
 * Takes qty base units from the shelf (already in first-expiring order), updating what each batch has left:
 * the batches that are not expired first, then, only when allowed, the expired ones; the rest is a slice
 * without batch.
 */
export function drawFirstExpiring(shelf: readonly ShelfBatch[], qty: number, saleDay: string, allowExpired: boolean): Draw {
  let need = thousandths(qty);
  const slices: { batchUid: string | null; qty: number }[] = [];
  const expired: ExpiredBatch[] = [];
  let fromExpired = 0;
  const stocked = shelf.filter((entry) => entry.left > 0);
  const fresh = stocked.filter((entry) => !isExpired(entry.batch.expiryDate, saleDay));
  const past = allowExpired ? stocked.filter((entry) => isExpired(entry.batch.expiryDate, saleDay)) : [];
  for (const entry of [...fresh, ...past]) {
    if (need <= 0) break;
    const take = Math.min(need, entry.left);
    entry.left -= take;
    need -= take;
    slices.push({ batchUid: entry.batch.uid, qty: take / 1000 });
    if (past.includes(entry)) {
      fromExpired += take;
      expired.push({
        batchUid: entry.batch.uid,
        batchNumber: entry.batch.batchNumber,
        expiryDate: entry.batch.expiryDate as string,
        qty: take / 1000,
      });
    }
  }
  if (need > 0) slices.push({ batchUid: null, qty: need / 1000 });
  return { slices, unbatchedQty: Math.max(0, need) / 1000, expired, fromExpiredQty: fromExpired / 1000 };
}
