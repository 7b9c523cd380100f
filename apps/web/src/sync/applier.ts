// Writes events from other devices into the shop database, one at a time, inside
// the transaction the sync engine opened for the page.
import { SECRET_COLUMNS, SYNCED_TABLES } from "../local-db/replica-ddl.generated";
import { quoteName } from "../local-db/sql-name";
import type { StatementDriver, SqlValue } from "../local-db/statement-driver";
import { LIVE_KEYS, yieldLiveKeys } from "./clashes";
import { columnValue } from "./column-values";
import type { Payload, SyncAction } from "./events";
import { BRANCH_SCOPED_TABLES, DEFAULT_MERGE_POLICY, insertOnly, type MergePolicy } from "./merge-policy";
import { isIncomingNewer, isStaleCopy } from "./newer-wins";
import { dropUnheldUpdate, keepUnheldUpdate, readUnheldKeys, takeUnheldUpdate, unheldKey, type UnheldUpdate } from "./unheld-updates";

type Statements = Pick<StatementDriver, "run" | "all" | "get">;

export interface ApplyEvent {
  tableName: string;
  action: SyncAction;
  rowUid: string;
  payload: Payload;
  /** Absent for snapshot rows; 0 for events relayed by a LAN hub. */
  version?: number;
}

export interface ApplyResult {
  applied: number;
  skipped: number;
  /** Updates of rows this till does not hold, kept until the row arrives. */
  kept: number;
  failed: number;
  lastError: string | null;
}

export interface EventApplier {
  apply(tx: Statements, events: readonly ApplyEvent[]): Promise<ApplyResult>;
}

/** A refusal of one event by the applier's own rules. */
export class EventRefusedError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "EventRefusedError";
  }
}

const SYNCED: ReadonlySet<string> = new Set(SYNCED_TABLES);

/** Columns a device never keeps, by table. */
const SECRET: ReadonlyMap<string, ReadonlySet<string>> = new Map(
  SYNCED_TABLES.map((table) => [table, new Set(SECRET_COLUMNS.filter((s) => s.table === table).map((s) => s.column))]),
);

interface TableShape {
  columns: ReadonlySet<string>;
  /** NOT NULL columns without a default: an insert must name them. */
  required: readonly string[];
}

/** A row of PRAGMA table_info. */
type ColumnInfo = {
  name: string;
  notnull: number;
  dflt_value: unknown;
  pk: number;
};

const messageOf = (error: unknown): string =>
  error instanceof Error ? error.message : typeof error === "object" && error !== null && "message" in error
    ? String((error as { message: unknown }).message)
    : String(error);

// Faults of the row itself. Anything else (a full disk, an I/O error, no memory, a
// lost table) is about the database: SQLite may have rolled the transaction back
// already, so the page must not go on and commit its cursor without these events.
const ROW_FAULT = /constraint failed|datatype mismatch|string or blob too big/i;
const isEventFailure = (error: unknown) => error instanceof EventRefusedError || ROW_FAULT.test(messageOf(error));

type Outcome = "applied" | "skipped" | "kept";

export interface EventApplierOptions {
  tenantId: string;
  policy?: MergePolicy;
  /** The time written on a local row that gives up a key, and on a kept update. */
  now?: () => Date;
}

export function createEventApplier(options: EventApplierOptions): EventApplier {
  const { tenantId } = options;
  const policy = options.policy ?? DEFAULT_MERGE_POLICY;
  const now = () => (options.now?.() ?? new Date()).toISOString();
  const shapeCache = new Map<string, TableShape>();

  async function shapeOf(tx: Statements, table: string): Promise<TableShape> {
    const cached = shapeCache.get(table);
    if (cached) return cached;
    const rows = await tx.all<ColumnInfo>(`PRAGMA table_info(${quoteName(table)})`);
    const secret = SECRET.get(table);
    const shape: TableShape = {
      columns: new Set(rows.map((row) => row.name).filter((name) => !secret?.has(name))),
      required: rows.filter((row) => row.notnull && row.dflt_value === null && !row.pk).map((row) => row.name),
    };
    // A missing table is not cached: once it is rebuilt its columns are read again.
    if (shape.columns.size > 0) shapeCache.set(table, shape);
    return shape;
  }

  const heldRow = (tx: Statements, table: string, uid: string) =>
    tx.get(`SELECT * FROM ${quoteName(table)} WHERE "uid" = ? AND "tenant_id" = ?`, [uid, tenantId]);

  async function applyOne(tx: Statements, event: ApplyEvent, unheld: Set<string>): Promise<Outcome> {
    const table = event.tableName;
    if (!SYNCED.has(table) || event.rowUid === "") return "skipped";
    const payloadTenant = event.payload.tenant_id;
    if (typeof payloadTenant === "string" && payloadTenant !== tenantId) return "skipped";
    const appendOnly = policy.appendOnlyTables.has(table);
    const key = unheldKey(table, event.rowUid);

    if (event.action === "delete") {
      if (appendOnly) return "skipped";
      await tx.run(`DELETE FROM ${quoteName(table)} WHERE "uid" = ? AND "tenant_id" = ?`, [event.rowUid, tenantId]);
      if (unheld.delete(key)) await dropUnheldUpdate(tx, table, event.rowUid);
      return "applied";
    }

    const outcome = await write(tx, event, appendOnly);
    if (outcome === "kept") unheld.add(key);
    else if (outcome === "applied" && unheld.delete(key)) {
      const kept = await takeUnheldUpdate(tx, table, event.rowUid);
      if (kept) await reapply(tx, kept, unheld);
    }
    return outcome;
  }

  /**
   * Applies a kept update over the row that has now arrived. The log's order
   * says nothing here (a till that got the row over the LAN may have pushed its
   * update before the row's own insert reached the cloud), so the times decide,
   * as for an event relayed by a hub: the row's copy wins only when it is newer.
   */
  async function reapply(tx: Statements, kept: UnheldUpdate, unheld: Set<string>): Promise<void> {
    const update: ApplyEvent = { tableName: kept.tableName, action: "update", rowUid: kept.rowUid, payload: kept.payload, version: 0 };
    await applyOne(tx, update, unheld);
  }

  async function write(tx: Statements, event: ApplyEvent, appendOnly: boolean): Promise<Outcome> {
    const table = event.tableName;
    const shape = await shapeOf(tx, table);
    const columns = shape.columns;
    const incoming: Record<string, SqlValue> = {};
    for (const key of Object.keys(event.payload)) {
      if (key === "uid" || key === "tenant_id" || !columns.has(key)) continue;
      incoming[key] = columnValue(event.payload[key]);
    }

    let branchFilled = false;
    if (BRANCH_SCOPED_TABLES.has(table) && columns.has("branch_uid") && !incoming.branch_uid) {
      if (tenantId === "") throw new EventRefusedError("a tenant uid is required to name its main branch");
      incoming.branch_uid = tenantId;
      branchFilled = true;
    }

    const mergers = policy.columnMergers[table];
    // Read at most once, and only where a rule needs it.
    let heldCopy: Promise<Record<string, unknown> | undefined> | undefined;
    const held = () => (heldCopy ??= heldRow(tx, table, event.rowUid));
    if (event.version === 0 && !appendOnly && !mergers) {
      const copy = await held();
      if (copy && isStaleCopy(pick(copy, incoming), incoming)) return "skipped";
    }
    if (mergers) {
      const copy = await held();
      if (copy) {
        const incomingIsNewer = isIncomingNewer(pick(copy, incoming), incoming);
        const merged: Record<string, SqlValue> = { ...incoming };
        for (const [column, merge] of Object.entries(mergers)) {
          const value = merge({ held: copy, incoming, merged, incomingIsNewer });
          if (value !== undefined && columns.has(column)) merged[column] = columnValue(value);
        }
        Object.assign(incoming, merged);
      }
    }

    const fixed = insertOnly(policy, table);
    const updates = Object.keys(incoming).filter((c) => !fixed.has(c) && !(branchFilled && c === "branch_uid"));

    // A row first seen through an update carries no creation time of its own.
    const updatedAt = incoming.updated_at;
    const createdAt = incoming.created_at ?? (columns.has("created_at") && typeof updatedAt === "string" && updatedAt !== "" ? updatedAt : null);
    // An update names only the columns that changed; one that lacks a column the row needs cannot make it.
    const insertable = shape.required.every(
      (c) => c === "tenant_id" || incoming[c] != null || (c === "created_at" && createdAt !== null),
    );

    if (LIVE_KEYS[table] && !appendOnly) {
      const copy = await held();
      const live = "deleted_at" in incoming ? incoming.deleted_at === null : (copy?.deleted_at ?? null) === null;
      // A row that cannot be stored takes no key from another.
      if (live && (copy || insertable)) await yieldLiveKeys(tx, { tenantId, table, rowUid: event.rowUid, values: incoming, now: now() });
    }

    if (event.action === "update" && !appendOnly && updates.length > 0) {
      const set = updates.map((c) => `${quoteName(c)} = ?`).join(", ");
      const { changes } = await tx.run(
        `UPDATE ${quoteName(table)} SET ${set} WHERE "uid" = ? AND "tenant_id" = ?`,
        [...updates.map((c) => incoming[c] ?? null), event.rowUid, tenantId],
      );
      if (changes > 0) return "applied";
    }
    if (event.action === "update" && !appendOnly && !insertable && (updates.length > 0 || !(await held()))) {
      // Only what could be written is kept.
      const payload = Object.fromEntries(Object.entries(event.payload).filter(([column]) => columns.has(column)));
      await keepUnheldUpdate(tx, { tableName: table, rowUid: event.rowUid, payload }, now());
      return "kept";
    }

    if (incoming.created_at == null && createdAt !== null) incoming.created_at = createdAt;
    const names = ["uid", "tenant_id", ...Object.keys(incoming)];
    const values = [event.rowUid, tenantId, ...Object.values(incoming)];
    const onConflict =
      appendOnly || updates.length === 0
        ? "DO NOTHING"
        : `DO UPDATE SET ${updates.map((c) => `${quoteName(c)} = excluded.${quoteName(c)}`).join(", ")} ` +
          `WHERE ${quoteName(table)}."tenant_id" = excluded."tenant_id"`;
    await tx.run(
      `INSERT INTO ${quoteName(table)} (${names.map(quoteName).join(", ")}) VALUES (${names.map(() => "?").join(", ")}) ` +
        `ON CONFLICT("uid") ${onConflict}`,
      values,
    );
    return "applied";
  }

  return {
    async apply(tx, events) {
      const result: ApplyResult = { applied: 0, skipped: 0, kept: 0, failed: 0, lastError: null };
      const unheld = await readUnheldKeys(tx);
      for (const event of events) {
        try {
          result[await applyOne(tx, event, unheld)] += 1;
        } catch (error) {
          if (!isEventFailure(error)) throw error;
          result.failed += 1;
          result.lastError = `${event.tableName}/${event.rowUid}: ${messageOf(error)}`;
        }
      }
      return result;
    },
  };
}

/** The held row's values of the incoming columns, so both copies are compared on the same keys. */
function pick(held: Record<string, unknown>, incoming: Record<string, unknown>): Record<string, unknown> {
  return Object.fromEntries(Object.keys(incoming).filter((k) => k in held).map((k) => [k, held[k]]));
}
