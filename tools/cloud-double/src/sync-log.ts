import { transferReceiptRefusal } from "./transfer-receipts.js";
import type { SyncAction, SyncRecord, Tenant } from "./world.js";

// The shop's event log: every accepted event gets the next version; the log is
// never rewritten, so pulls after a cursor and snapshots "as of" a version are
// both folds over it.
const ACTIONS: readonly string[] = ["insert", "update", "delete"];
const TABLE_NAME = /^[a-z_][a-z0-9_]*$/;

export interface Rejection {
  eventId: string;
  tableName: string;
  action: string;
  rowUid: string;
  reason: string;
}

export interface PushOutcome {
  applied: number;
  duplicates: string[];
  latestVersion: number;
  rejected: Rejection[];
}

export function latestVersion(tenant: Tenant): number {
  return tenant.log.at(-1)?.version ?? 0;
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function reasonAgainst(event: Record<string, unknown>): string | null {
  if (!text(event.eventId)) return "event_id_missing";
  if (!TABLE_NAME.test(text(event.tableName))) return "table_name_invalid";
  if (!ACTIONS.includes(text(event.action))) return "action_invalid";
  if (!text(event.rowUid)) return "row_uid_missing";
  if (!isObject(event.payload)) return "payload_not_object";
  return null;
}

// The event ids of each log, brought up to date as the log grows (it only ever grows): gathering them afresh on
// every push made a push cost as much as the whole log, and a long run of pushes slowed to a crawl.
const seenIds = new WeakMap<readonly SyncRecord[], { count: number; ids: Set<string> }>();

function knownIds(log: readonly SyncRecord[]): Set<string> {
  let seen = seenIds.get(log);
  if (!seen) {
    seen = { count: 0, ids: new Set() };
    seenIds.set(log, seen);
  }
  for (; seen.count < log.length; seen.count += 1) seen.ids.add(log[seen.count]!.eventId);
  return seen.ids;
}

export function appendEvents(tenant: Tenant, deviceUid: string, events: unknown[], now = new Date()): PushOutcome {
  const known = knownIds(tenant.log);
  const outcome: PushOutcome = { applied: 0, duplicates: [], latestVersion: 0, rejected: [] };
  for (const raw of events) {
    const event = isObject(raw) ? raw : {};
    const eventId = text(event.eventId);
    if (eventId && known.has(eventId)) {
      outcome.duplicates.push(eventId);
      continue;
    }
    const reason =
      reasonAgainst(event) ??
      transferReceiptRefusal(tenant.log, {
        tableName: text(event.tableName),
        action: text(event.action),
        rowUid: text(event.rowUid),
        payload: event.payload as Record<string, unknown>,
      });
    if (reason) {
      outcome.rejected.push({
        eventId,
        tableName: text(event.tableName),
        action: text(event.action),
        rowUid: text(event.rowUid),
        reason,
      });
      continue;
    }
    known.add(eventId);
    tenant.log.push({
      version: latestVersion(tenant) + 1,
      eventId,
      deviceUid,
      tableName: text(event.tableName),
      action: text(event.action) as SyncAction,
      rowUid: text(event.rowUid),
      payload: event.payload as Record<string, unknown>,
      createdAt: now.toISOString(),
    });
    outcome.applied += 1;
  }
  outcome.latestVersion = latestVersion(tenant);
  return outcome;
}

export interface PullPage {
  events: SyncRecord[];
  latestVersion: number;
  hasMore: boolean;
  resyncRequired: boolean;
}

// Everyone else's events after the cursor; a cursor beyond the log means this
// log is not the one the caller followed, so it must start again from a snapshot.
export function pullAfter(tenant: Tenant, since: number, limit: number, callerDevice: string): PullPage {
  const latest = latestVersion(tenant);
  if (since > latest) return { events: [], latestVersion: latest, hasMore: false, resyncRequired: true };
  const others = tenant.log.filter((record) => record.version > since && record.deviceUid !== callerDevice);
  return { events: others.slice(0, limit), latestVersion: latest, hasMore: others.length > limit, resyncRequired: false };
}

// Rows of every table as they stood at `asOf`, each table's rows by uid.
function rowsAsOf(tenant: Tenant, asOf: number): Map<string, Map<string, Record<string, unknown>>> {
  const tables = new Map<string, Map<string, Record<string, unknown>>>();
  for (const record of tenant.log) {
    if (record.version > asOf) break;
    let rows = tables.get(record.tableName);
    if (!rows) tables.set(record.tableName, (rows = new Map()));
    if (record.action === "delete") rows.delete(record.rowUid);
    else rows.set(record.rowUid, { ...(rows.get(record.rowUid) ?? {}), ...record.payload, uid: record.rowUid });
  }
  return tables;
}

export function manifest(tenant: Tenant): { version: number; tables: { table: string; rows: number }[] } {
  const version = latestVersion(tenant);
  const tables = [...rowsAsOf(tenant, version)]
    .filter(([, rows]) => rows.size > 0)
    .map(([table, rows]) => ({ table, rows: rows.size }))
    .sort((a, b) => (a.table < b.table ? -1 : a.table > b.table ? 1 : 0));
  return { version, tables };
}

export function snapshotPage(tenant: Tenant, table: string, limit: number, asOf: number, after: string | null) {
  const rows = [...(rowsAsOf(tenant, asOf).get(table)?.values() ?? [])]
    .sort((a, b) => (String(a.uid) < String(b.uid) ? -1 : 1))
    .filter((row) => after === null || String(row.uid) > after);
  const page = rows.slice(0, limit);
  const hasMore = rows.length > limit;
  return { version: asOf, table, rows: page, hasMore, nextAfter: hasMore ? String(page.at(-1)?.uid) : null };
}
