// The engine's store over one shop database: every write in one transaction of
// the database's runner; the change applier is loaded on first use.
import { putMeta, readMeta } from "../../local-db/meta";
import type { StatementDriver } from "../../local-db/statement-driver";
import type { EventApplier } from "../applier";
import { dismissClash, listClashes } from "../clashes";
import { clearCursor, readCursor, writeCursor } from "../cursor";
import { recountCouponRedemptions } from "../maintenance/coupons";
import { holdRefusedReceipts, repairLostReceipts } from "../maintenance/refused-receipts";
import { settleTicketsOfPulledSales } from "../maintenance/tickets";
import type { OutboxEventSource } from "../outbox-events";
import { listUnheldUpdates } from "../unheld-updates";
import { readSnapshotProgressText } from "./snapshot-progress";
import type { SyncStore } from "./store";

export const SNAPSHOT_PROGRESS_KEY = "sync.snapshot_progress";

export interface SyncStoreOptions {
  db: StatementDriver;
  tenantId: string;
  now?: () => number;
}

// A row read back whose fields are not text cannot be an event; it stays, skipped as unsendable.
const outboxRow = (row: Record<string, unknown>): OutboxEventSource => ({
  uid: String(row.uid),
  table_name: typeof row.table_name === "string" ? row.table_name : "",
  action: typeof row.action === "string" ? row.action : "",
  row_uid: typeof row.row_uid === "string" ? row.row_uid : "",
  payload: typeof row.payload === "string" ? row.payload : "",
});

export function createSyncStore(options: SyncStoreOptions): SyncStore {
  const { db, tenantId } = options;
  const now = options.now ?? Date.now;
  let applier: Promise<EventApplier> | null = null;
  const loadApplier = () =>
    (applier ??= import("../applier").then(({ createEventApplier }) => createEventApplier({ tenantId })));

  return {
    readCursor: () => readCursor(db),
    resetCursor: () =>
      db.transaction(async (tx) => {
        await clearCursor(tx);
        await putMeta(tx, SNAPSHOT_PROGRESS_KEY, null);
      }),
    readSnapshotProgress: async () => readSnapshotProgressText(await readMeta(db, SNAPSHOT_PROGRESS_KEY)),
    writeSnapshotProgress: (progress) =>
      db.transaction((tx) => putMeta(tx, SNAPSHOT_PROGRESS_KEY, progress ? JSON.stringify(progress) : null)),
    async listOutbox(limit) {
      const rows = await db.all(
        `SELECT "uid", "table_name", "action", "row_uid", "payload" FROM "outbox" ORDER BY "seq", "uid" LIMIT ?`,
        [limit],
      );
      return rows.map(outboxRow);
    },
    async clearOutbox(eventIds) {
      if (eventIds.length === 0) return;
      await db.transaction((tx) =>
        tx.run(`DELETE FROM "outbox" WHERE "uid" IN (${eventIds.map(() => "?").join(", ")})`, eventIds),
      );
    },
    async countOutbox() {
      const row = await db.get<{ n: unknown }>(`SELECT COUNT(*) AS "n" FROM "outbox"`);
      if (typeof row?.n !== "number") throw new Error("the outbox count was not a number");
      return row.n;
    },
    async applyBatch(events, cursor) {
      const apply = await loadApplier();
      return db.transaction(async (tx) => {
        const result = await apply.apply(tx, events);
        if (cursor !== null) await writeCursor(tx, cursor);
        return result;
      });
    },
    recountCouponRedemptions: () => recountCouponRedemptions(db, tenantId),
    settleTicketsOfPulledSales: () => settleTicketsOfPulledSales(db, tenantId, now),
    holdRefusedReceipts: (receiptUids) => holdRefusedReceipts(db, receiptUids, now()),
    repairLostReceipts: () => repairLostReceipts(db, tenantId, now()),
    listClashes: () => listClashes(db),
    dismissClash: (id) => db.transaction((tx) => dismissClash(tx, id)),
    listUnheldUpdates: () => listUnheldUpdates(db),
  };
}
