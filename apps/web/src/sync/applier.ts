// Writes events from other devices into the shop database, inside the
// transaction the sync engine opened for the page. The rules judge one event at a
// time, in order; what they read for the page is asked for at once, and the
// writes go without waiting for each answer.
import { SECRET_COLUMNS, SYNCED_TABLES } from "../local-db/replica-ddl.generated";
import { quoteName } from "../local-db/sql-name";
import type { StatementDriver, SqlValue } from "../local-db/statement-driver";
import { LIVE_KEYS, settleLiveKeys } from "./clashes";
import { columnValue } from "./column-values";
import type { Payload, SyncAction } from "./events";
import { BRANCH_SCOPED_TABLES, DEFAULT_MERGE_POLICY, insertOnly, type MergePolicy } from "./merge-policy";
import { isIncomingNewer, isStaleCopy } from "./newer-wins";
import { emptyReadRequest, PageReads, type KeyValue, type PageReadRequest } from "./page-reads";
import { insertSql, PageWrites, type RowInsert } from "./page-writes";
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

/** One page being applied: what its events read, and where their writes go. */
interface Page {
  reads: PageReads;
  writes: PageWrites;
  unheld: Set<string>;
}

/** Where the writes of one event go: queued with the page's, or each awaited before the next. */
interface EventWrites {
  run(sql: string, params: readonly SqlValue[]): Promise<void>;
  insert(row: RowInsert): Promise<void>;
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

  /** Whether the event is one the rules let through at all. */
  const admitted = (event: ApplyEvent) => {
    if (!SYNCED.has(event.tableName) || event.rowUid === "") return false;
    const payloadTenant = event.payload.tenant_id;
    return typeof payloadTenant !== "string" || payloadTenant === tenantId;
  };

  /** The live-key values a row brings, as it would write them. */
  const keyValues = (table: string, columns: ReadonlySet<string>, values: Readonly<Record<string, unknown>>): KeyValue[] =>
    (LIVE_KEYS[table] ?? []).filter((column) => columns.has(column)).map((column) => ({ column, value: values[column] }));

  /** What the page's events will read: held copies where a rule needs one, the holders of every key brought. */
  function readRequest(events: readonly ApplyEvent[]): PageReadRequest {
    const request = emptyReadRequest();
    for (const event of events) {
      const table = event.tableName;
      const columns = shapeCache.get(table)?.columns;
      if (!columns || !admitted(event) || event.action === "delete" || policy.appendOnlyTables.has(table)) continue;
      const live = LIVE_KEYS[table] !== undefined;
      if (event.version === 0 || policy.columnMergers[table] || live || event.action === "update") {
        const uids = request.held.get(table) ?? new Set<string>();
        request.held.set(table, uids.add(event.rowUid));
      }
      if (!live) continue;
      const byColumn = request.keys.get(table) ?? new Map<string, Set<string>>();
      request.keys.set(table, byColumn);
      for (const { column, value } of keyValues(table, columns, event.payload)) {
        const text = columnValue(value);
        if (typeof text === "string") byColumn.set(column, (byColumn.get(column) ?? new Set<string>()).add(text));
      }
    }
    return request;
  }

  async function applyOne(page: Page, event: ApplyEvent, index: number): Promise<Outcome> {
    const table = event.tableName;
    if (!admitted(event)) return "skipped";
    const appendOnly = policy.appendOnlyTables.has(table);
    const key = unheldKey(table, event.rowUid);
    const direct = page.writes.direct;

    if (event.action === "delete") {
      if (appendOnly) return "skipped";
      page.reads.wrote(table, event.rowUid);
      const sql = `DELETE FROM ${quoteName(table)} WHERE "uid" = ? AND "tenant_id" = ?`;
      if (!page.unheld.has(key)) {
        await page.writes.send(index, sql, [event.rowUid, tenantId]);
        return "applied";
      }
      await direct.run(sql, [event.rowUid, tenantId]);
      page.unheld.delete(key);
      await dropUnheldUpdate(direct, table, event.rowUid);
      return "applied";
    }

    // A kept update waits for this row: the row is written first, and the update read over it.
    const waiting = page.unheld.has(key);
    const writes: EventWrites = waiting
      ? {
          run: async (sql, params) => void (await direct.run(sql, params)),
          insert: async (row) => void (await direct.run(insertSql(row), row.values)),
        }
      : { run: (sql, params) => page.writes.send(index, sql, params), insert: (row) => page.writes.insert(index, row) };
    const outcome = await write(page, event, appendOnly, writes);
    if (outcome === "kept") page.unheld.add(key);
    else if (outcome === "applied" && waiting) {
      page.unheld.delete(key);
      const kept = await takeUnheldUpdate(direct, table, event.rowUid);
      if (kept) await reapply(page, kept, index);
    }
    return outcome;
  }

  /**
   * Applies a kept update over the row that has now arrived. The log's order
   * says nothing here (a till that got the row over the LAN may have pushed its
   * update before the row's own insert reached the cloud), so the times decide,
   * as for an event relayed by a hub: the row's copy wins only when it is newer.
   */
  async function reapply(page: Page, kept: UnheldUpdate, index: number): Promise<void> {
    const update: ApplyEvent = { tableName: kept.tableName, action: "update", rowUid: kept.rowUid, payload: kept.payload, version: 0 };
    await applyOne(page, update, index);
  }

  async function write(page: Page, event: ApplyEvent, appendOnly: boolean, writes: EventWrites): Promise<Outcome> {
    const table = event.tableName;
    const shape = await shapeOf(page.writes.direct, table);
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

    const tableMergers = policy.columnMergers[table];
    // Read at most once, and only where a rule needs it.
    let heldCopy: Promise<Record<string, unknown> | undefined> | undefined;
    const held = () => (heldCopy ??= page.reads.held(table, event.rowUid));
    const mergedRow = policy.mergedRows?.[table];
    const mergers = tableMergers && (!mergedRow || mergedRow((await held()) ?? {})) ? tableMergers : undefined;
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

    // A row first seen through an update carries no creation time of its own.
    const updatedAt = incoming.updated_at;
    const createdAt = incoming.created_at ?? (columns.has("created_at") && typeof updatedAt === "string" && updatedAt !== "" ? updatedAt : null);
    // An update names only the columns that changed; one that lacks a column the row needs cannot make it.
    const insertable = shape.required.every(
      (c) => c === "tenant_id" || incoming[c] != null || (c === "created_at" && createdAt !== null),
    );

    const keys = keyValues(table, columns, incoming);
    if (LIVE_KEYS[table] && !appendOnly) {
      const copy = await held();
      const live = "deleted_at" in incoming ? incoming.deleted_at === null : (copy?.deleted_at ?? null) === null;
      // A row that cannot be stored takes no key from another.
      if (live && (copy || insertable)) {
        const holders = await page.reads.holders(table, event.rowUid, keys);
        if (holders.length > 0) {
          page.reads.yielded(table, holders.map((holder) => String(holder.row.uid)));
          const pulled = { ...copy, ...incoming, uid: event.rowUid, created_at: incoming.created_at ?? copy?.created_at ?? createdAt };
          const settled = await settleLiveKeys(page.writes.direct, { table, pulled, holders, now: now() });
          Object.assign(incoming, settled.pulled);
        }
      }
    }
    const fixed = insertOnly(policy, table);
    const updates = Object.keys(incoming).filter((c) => !fixed.has(c) && !(branchFilled && c === "branch_uid"));
    // Read before this row counts as written, so it comes from the page's reads. It says whether an UPDATE finds the row.
    const update = event.action === "update" && !appendOnly;
    const before = update ? await held() : heldCopy ? await heldCopy : undefined;
    const written = [...keys, ...keyValues(table, columns, incoming)];
    page.reads.wrote(table, event.rowUid, before ? [...written, ...keyValues(table, columns, before)] : written);

    if (update && updates.length > 0 && before) {
      const set = updates.map((c) => `${quoteName(c)} = ?`).join(", ");
      await writes.run(`UPDATE ${quoteName(table)} SET ${set} WHERE "uid" = ? AND "tenant_id" = ?`, [
        ...updates.map((c) => incoming[c] ?? null),
        event.rowUid,
        tenantId,
      ]);
      return "applied";
    }
    if (update && !insertable && (updates.length > 0 || !before)) {
      // Only what could be written is kept.
      const payload = Object.fromEntries(Object.entries(event.payload).filter(([column]) => columns.has(column)));
      await keepUnheldUpdate(page.writes.direct, { tableName: table, rowUid: event.rowUid, payload }, now());
      return "kept";
    }

    if (incoming.created_at == null && createdAt !== null) incoming.created_at = createdAt;
    const onConflict =
      appendOnly || updates.length === 0
        ? "DO NOTHING"
        : `DO UPDATE SET ${updates.map((c) => `${quoteName(c)} = excluded.${quoteName(c)}`).join(", ")} ` +
          `WHERE ${quoteName(table)}."tenant_id" = excluded."tenant_id"`;
    await writes.insert({
      table,
      names: ["uid", "tenant_id", ...Object.keys(incoming)],
      onConflict,
      values: [event.rowUid, tenantId, ...Object.values(incoming)],
    });
    return "applied";
  }

  return {
    async apply(tx, events) {
      const writes = new PageWrites(tx, isEventFailure);
      // Each phase's statements go together: the columns of tables not seen yet, then every read the rules need.
      const tables = new Set(events.filter(admitted).map((event) => event.tableName));
      await Promise.all([...tables].map((table) => shapeOf(tx, table)));
      const [unheld, reads] = await Promise.all([readUnheldKeys(tx), PageReads.read(tx, tenantId, readRequest(events), writes.direct)]);
      const page: Page = { reads, writes, unheld };

      const outcomes: Outcome[] = [];
      const failures = new Map<number, unknown>();
      for (const [index, event] of events.entries()) {
        try {
          outcomes[index] = await applyOne(page, event, index);
        } catch (error) {
          if (!isEventFailure(error)) throw error;
          failures.set(index, error);
        }
      }
      for (const [index, error] of await writes.settle()) if (!failures.has(index)) failures.set(index, error);

      const result: ApplyResult = { applied: 0, skipped: 0, kept: 0, failed: 0, lastError: null };
      for (const [index, event] of events.entries()) {
        if (!failures.has(index)) result[outcomes[index]!] += 1;
        else {
          result.failed += 1;
          result.lastError = `${event.tableName}/${event.rowUid}: ${messageOf(failures.get(index))}`;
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
