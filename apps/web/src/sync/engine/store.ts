// What the engine needs of the shop database. Each write is one transaction of
// the database's runner, so a page is applied with its cursor or not at all.
import type { ApplyEvent, ApplyResult } from "../applier";
import type { KeyClash, UnreadableClash } from "../clashes";
import type { UnheldUpdate } from "../unheld-updates";
import type { OutboxEventSource } from "../outbox-events";
import type { SnapshotProgress } from "./snapshot-progress";

export interface SyncStore {
  readCursor(): Promise<number | null>;
  /** Forgets the cursor and any snapshot progress, so the next pull starts from a snapshot. */
  resetCursor(): Promise<void>;
  readSnapshotProgress(): Promise<SnapshotProgress | null>;
  /** Null clears it. */
  writeSnapshotProgress(progress: SnapshotProgress | null): Promise<void>;
  /** Rows in `seq`, then `uid` order. */
  listOutbox(limit: number): Promise<OutboxEventSource[]>;
  clearOutbox(eventIds: readonly string[]): Promise<void>;
  countOutbox(): Promise<number>;
  /** Applies the events and, when a cursor is given, moves it, in one transaction. */
  applyBatch(events: readonly ApplyEvent[], cursor: number | null): Promise<ApplyResult>;
  /** The number of coupons whose count changed. */
  recountCouponRedemptions(): Promise<number>;
  /** The number of restaurant tickets closed by sales pulled from other tills. */
  settleTicketsOfPulledSales(): Promise<number>;
  holdRefusedReceipts(receiptUids: readonly string[]): Promise<void>;
  /** The uids of receipts removed because another device received their transfer first. */
  repairLostReceipts(): Promise<string[]>;
  listClashes(): Promise<(KeyClash | UnreadableClash)[]>;
  dismissClash(id: string): Promise<void>;
  listUnheldUpdates(): Promise<UnheldUpdate[]>;
}
