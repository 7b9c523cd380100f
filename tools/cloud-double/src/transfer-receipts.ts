// One transfer is received once: a second receipt of it (another device of the branch got there first) is
// refused, and so are the receipt's items and stock movements, so that the goods are not counted in twice.
import type { SyncRecord } from "./world.js";

const RECEIPTS = "stock_transfer_receipts";

const text = (value: unknown): string => (typeof value === "string" ? value : "");

// The receipts the log holds now: uid to transfer uid.
function liveReceipts(log: readonly SyncRecord[]): Map<string, string> {
  const receipts = new Map<string, string>();
  for (const record of log) {
    if (record.tableName !== RECEIPTS) continue;
    if (record.action === "delete") receipts.delete(record.rowUid);
    else receipts.set(record.rowUid, text(record.payload.transfer_uid) || (receipts.get(record.rowUid) ?? ""));
  }
  return receipts;
}

/** Why the event is refused as part of a second receipt of a transfer; null when it is not. */
export function transferReceiptRefusal(
  log: readonly SyncRecord[],
  event: { tableName: string; action: string; rowUid: string; payload: Record<string, unknown> },
): string | null {
  if (event.action === "delete") return null;
  const receiptUid =
    event.tableName === "stock_transfer_receipt_items"
      ? text(event.payload.receipt_uid)
      : event.tableName === "stock_movements"
        ? text(event.payload.transfer_receipt_uid)
        : null;
  if (event.tableName !== RECEIPTS && !receiptUid) return null;
  const receipts = liveReceipts(log);
  if (event.tableName === RECEIPTS) {
    const transferUid = text(event.payload.transfer_uid);
    for (const [uid, transfer] of receipts) {
      if (uid !== event.rowUid && transfer === transferUid) return "transfer_already_received";
    }
    return null;
  }
  return receipts.has(receiptUid!) ? null : "transfer_receipt_refused";
}
