// What the steps of one cycle share: the engine's parts and what they report back.
import type { Attestation } from "../../cloud/claims";
import type { SyncTransport } from "../transport";
import type { PushLimit } from "./push-limit";
import type { RefusedEvent } from "./status";
import type { SyncStore } from "./store";

export interface CycleContext {
  store: SyncStore;
  transport: SyncTransport;
  attestations: () => Promise<readonly Attestation[]> | readonly Attestation[];
  now: () => number;
  pushBatchSize: number;
  /** How long a refused batch size is remembered. */
  pushLimitRecoveryMs: number;
  pullBatchSize: number;
  snapshotPageSize: number;
  maxBatchesPerCycle: number;
  limit: PushLimit;
  /** Event ids this engine will not offer again: refused ones, with their records. */
  quarantine: Map<string, RefusedEvent>;
  /** Outbox rows that cannot be turned into events; they stay, skipped like quarantined ones. */
  unsendable: Set<string>;
  /** Refused events to list; they also become the cycle's detail. */
  noteRefused(records: readonly RefusedEvent[]): void;
  noteDetail(detail: string): void;
  /** Snapshot loading started (with tables done and total) or ended (null). */
  noteSnapshot(tables: { done: number; total: number } | null): void;
  /** A snapshot was loaded whole in this cycle. */
  noteBootstrapped(): void;
}
