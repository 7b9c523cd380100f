// Stock transfer receipts the cloud refused: usually another device of the
// branch received the same transfer first. They are held, and once the rival
// receipt has arrived this till's copy and its stock movements are removed.
import { readMeta } from "../../local-db/meta";
import type { StatementDriver } from "../../local-db/statement-driver";
import { readMetaList, writeMetaList } from "./json-list";

export const REFUSED_RECEIPTS_KEY = "transfers.refused_receipts";
export const RECEIVED_ELSEWHERE_KEY = "transfers.received_elsewhere";
const KEEP = 50;
export const HOLD_MS = 2_592_000_000;

interface Held {
  receiptUid: string;
  heldAt: number;
}

export interface ReceivedElsewhere {
  transferUid: string;
  receiptUid: string;
  repairedAt: number;
}

const held = (v: Record<string, unknown>): Held | null =>
  typeof v.receiptUid === "string" && typeof v.heldAt === "number" && Number.isFinite(v.heldAt)
    ? { receiptUid: v.receiptUid, heldAt: v.heldAt }
    : null;

const receivedElsewhere = (v: Record<string, unknown>): ReceivedElsewhere | null =>
  typeof v.transferUid === "string" && typeof v.receiptUid === "string" && typeof v.repairedAt === "number"
    ? { transferUid: v.transferUid, receiptUid: v.receiptUid, repairedAt: v.repairedAt }
    : null;

export const readReceivedElsewhere = (db: Pick<StatementDriver, "get">) =>
  readMetaList(db, RECEIVED_ELSEWHERE_KEY, receivedElsewhere);

export function holdRefusedReceipts(db: StatementDriver, receiptUids: readonly string[], now: number): Promise<void> {
  return db.transaction(async (tx) => {
    const list = await readMetaList(tx, REFUSED_RECEIPTS_KEY, held);
    const known = new Set(list.map((h) => h.receiptUid));
    for (const receiptUid of new Set(receiptUids)) if (!known.has(receiptUid)) list.push({ receiptUid, heldAt: now });
    await writeMetaList(tx, REFUSED_RECEIPTS_KEY, list, KEEP);
  });
}

async function removeWithOutbox(tx: StatementDriver, table: string, where: string, params: string[]): Promise<void> {
  const rows = await tx.all<{ uid: string }>(`SELECT "uid" FROM "${table}" WHERE ${where}`, params);
  for (const { uid } of rows) {
    await tx.run(`DELETE FROM "outbox" WHERE "table_name" = ? AND "row_uid" = ?`, [table, uid]);
  }
  await tx.run(`DELETE FROM "${table}" WHERE ${where}`, params);
}

/** Repairs held receipts whose transfer another device received; returns their uids. */
export async function repairLostReceipts(db: StatementDriver, tenantId: string, now: number): Promise<string[]> {
  const text = await readMeta(db, REFUSED_RECEIPTS_KEY);
  if (!text || text === "[]") return [];
  return db.transaction(async (tx) => {
    const list = await readMetaList(tx, REFUSED_RECEIPTS_KEY, held);
    const keep: Held[] = [];
    const repaired: ReceivedElsewhere[] = [];
    for (const entry of list) {
      const receipt = await tx.get<{ transfer_uid: unknown }>(
        `SELECT "transfer_uid" FROM "stock_transfer_receipts" WHERE "uid" = ? AND "tenant_id" = ?`,
        [entry.receiptUid, tenantId],
      );
      if (!receipt || typeof receipt.transfer_uid !== "string") continue;
      const transferUid = receipt.transfer_uid;
      const rival = await tx.get(
        `SELECT 1 AS "found" FROM "stock_transfer_receipts" WHERE "transfer_uid" = ? AND "uid" <> ? AND "tenant_id" = ?`,
        [transferUid, entry.receiptUid, tenantId],
      );
      if (rival) {
        const mine = [entry.receiptUid, tenantId];
        await removeWithOutbox(tx, "stock_movements", `"transfer_receipt_uid" = ? AND "tenant_id" = ?`, mine);
        await removeWithOutbox(tx, "stock_transfer_receipt_items", `"receipt_uid" = ? AND "tenant_id" = ?`, mine);
        await removeWithOutbox(tx, "stock_transfer_receipts", `"uid" = ? AND "tenant_id" = ?`, mine);
        repaired.push({ transferUid, receiptUid: entry.receiptUid, repairedAt: now });
      } else if (now - entry.heldAt < HOLD_MS) {
        keep.push(entry);
      }
    }
    await writeMetaList(tx, REFUSED_RECEIPTS_KEY, keep, KEEP);
    if (repaired.length > 0) {
      const earlier = await readMetaList(tx, RECEIVED_ELSEWHERE_KEY, receivedElsewhere);
      await writeMetaList(tx, RECEIVED_ELSEWHERE_KEY, [...earlier, ...repaired], KEEP);
    }
    return repaired.map((r) => r.receiptUid);
  });
}
