// The one wire form of change events between a till, the cloud and the LAN hub.

export const SYNC_ACTIONS = ["insert", "update", "delete"] as const;
export type SyncAction = (typeof SYNC_ACTIONS)[number];

export const isSyncAction = (value: unknown): value is SyncAction =>
  typeof value === "string" && (SYNC_ACTIONS as readonly string[]).includes(value);

export type Payload = Record<string, unknown>;

export const isPlainObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** An event as pushed; the device is the request's, not the event's. */
export interface PushEvent {
  eventId: string;
  tableName: string;
  action: SyncAction;
  rowUid: string;
  /** The whole row after the change. */
  payload: Payload;
  /** The staff session whose attestation vouches for the row's staff columns. */
  attestedSession?: string;
}

/** An event as pulled, after its reading. */
export interface PulledEvent {
  eventId: string;
  /** The cloud's global order; 0 for events relayed by a LAN hub. */
  version: number;
  deviceUid: string;
  tableName: string;
  action: SyncAction;
  rowUid: string;
  payload: Payload;
  createdAt: string;
}

/** One refused event, from a push answer or a refusal of a whole batch. */
export interface Rejection {
  /** Null when a refusal did not name the event. */
  eventId: string | null;
  tableName: string;
  action: string;
  rowUid: string;
  reason: string;
}

export const rejectionText = (r: Rejection): string => `${r.tableName}/${r.action} ${r.rowUid} — ${r.reason}`;
