// What the header badge says, from the engine's status; the first match wins.
import type { SyncStatus } from "../engine/status";

export type BadgeState =
  | { kind: "online" | "offline" | "storage" | "refused" | "blocked" | "pendingUnknown" | "loadingShop" | "syncing" | "error" | "synced" | "nothingToSend" }
  | { kind: "pending"; count: number };

export type BadgeTone = "ok" | "busy" | "warning" | "danger";

export interface BadgeInput {
  status: SyncStatus;
  attached: boolean;
  /** The browser's online flag now. */
  online: boolean;
  /** Whether the shop database is kept on disk. */
  durable: boolean;
}

export function badgeState({ status, attached, online, durable }: BadgeInput): BadgeState {
  if (!attached) return { kind: online ? "online" : "offline" };
  if (!durable) return { kind: "storage" };
  if (status.rejected.length > 0) return { kind: "refused" };
  if (status.phase === "blocked") return { kind: "blocked" };
  if (status.pendingStale) return { kind: "pendingUnknown" };
  if (status.snapshotPending && online && status.phase !== "error") return { kind: "loadingShop" };
  if (status.phase === "syncing") return { kind: "syncing" };
  if (online && status.phase === "error") return { kind: "error" };
  if (online && status.pending > 0) return { kind: "pending", count: status.pending };
  if (online) return { kind: status.lastSyncedAt === null ? "nothingToSend" : "synced" };
  return { kind: "offline" };
}

const TONES: Record<BadgeState["kind"], BadgeTone> = {
  online: "ok",
  synced: "ok",
  nothingToSend: "ok",
  syncing: "busy",
  loadingShop: "busy",
  pending: "warning",
  offline: "warning",
  pendingUnknown: "warning",
  error: "danger",
  storage: "danger",
  refused: "danger",
  blocked: "danger",
};

export const badgeTone = (state: BadgeState): BadgeTone => TONES[state.kind];
