// The engine's observable state, and how a failure is classed for it.
import { SyncAuthError, SyncContractError, SyncNetworkError, SyncRejectedError, SyncServerError, type ServerReason } from "../errors";
import type { KeyClash, UnreadableClash } from "../clashes";
import { rejectionText } from "../events";

export type SyncPhase = "idle" | "syncing" | "error" | "offline" | "blocked";
export type SyncErrorKind = "auth" | "network" | "server" | "rejected" | "contract" | "local";
export type SyncTrigger =
  | "start" | "online" | "offline" | "visible" | "poll" | "resumed" | "local" | "realtime" | "manual" | "retry" | "continue";

/** A refused event as the details list shows it. */
export interface RefusedEvent {
  eventId: string;
  tableName: string;
  action: string;
  rowUid: string;
  reason: string;
}

export interface SyncStatus {
  phase: SyncPhase;
  online: boolean;
  pending: number;
  pendingStale: boolean;
  lastSyncedAt: number | null;
  lastError: SyncErrorKind | null;
  lastErrorDetail: string | null;
  lastErrorReason: ServerReason | null;
  rejected: RefusedEvent[];
  /** Keys a local row gave up to a pulled row, until dismissed. */
  clashes: (KeyClash | UnreadableClash)[];
  /** Rows with pulled updates kept because this till does not hold them. */
  unheldUpdates: { tableName: string; rowUid: string; keptAt: string }[];
  attempt: number;
  nextRetryAt: number | null;
  revision: number;
  snapshotPending: boolean;
  /** Tables loaded of the snapshot being loaded, from its stored progress. */
  snapshotTables: { done: number; total: number } | null;
  bootstrapped: boolean;
  lastTrigger: SyncTrigger | null;
}

export const initialStatus = (online: boolean): SyncStatus => ({
  phase: "idle",
  online,
  pending: 0,
  pendingStale: false,
  lastSyncedAt: null,
  lastError: null,
  lastErrorDetail: null,
  lastErrorReason: null,
  rejected: [],
  clashes: [],
  unheldUpdates: [],
  attempt: 0,
  nextRetryAt: null,
  revision: 0,
  snapshotPending: false,
  snapshotTables: null,
  bootstrapped: false,
  lastTrigger: null,
});

export function failureKind(error: unknown): SyncErrorKind {
  if (error instanceof SyncAuthError) return "auth";
  if (error instanceof SyncNetworkError) return "network";
  if (error instanceof SyncServerError) return "server";
  if (error instanceof SyncRejectedError) return "rejected";
  // A gateway's or maintenance page in place of the answer is the server being away, not this app's version.
  if (error instanceof SyncContractError) return error.foreign ? "server" : "contract";
  return "local";
}

export const MAX_REJECTED = 20;

export const refusedText = (events: readonly RefusedEvent[]): string => events.map(rejectionText).join("; ");
