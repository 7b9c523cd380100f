// Writes events from other devices into the shop database, one at a time, inside
// the transaction the sync engine opened for the page.
import { SYNCED_TABLES } from "../local-db/replica-ddl.generated";
import { quoteName } from "../local-db/sql-name";
import type { StatementDriver, SqlValue } from "../local-db/statement-driver";
import { columnValue } from "./column-values";
import type { Payload, SyncAction } from "./events";
import { BRANCH_SCOPED_TABLES, DEFAULT_MERGE_POLICY, insertOnly, type MergePolicy } from "./merge-policy";
import { isIncomingNewer, isStaleCopy } from "./newer-wins";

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

const messageOf = (error: unknown): string =>
  error instanceof Error ? error.message : typeof error === "object" && error !== null && "message" in error
    ? String((error as { message: unknown }).message)
    : String(error);

// Faults of the row itself. Anything else (a full disk, an I/O error, no memory, a
// lost table) is about the database: SQLite may have rolled the transaction back
// already, so the page must not go on and commit its cursor without these events.
const ROW_FAULT = /constraint failed|datatype mismatch|string or blob too big/i;
const isEventFailure = (error: unknown) => error instanceof EventRefusedError || ROW_FAULT.test(messageOf(error));

type Outcome = "applied" | "skipped";

export function createEventApplier(options: { tenantId: string; policy?: MergePolicy }): EventApplier {
  const { tenantId } = options;
  const policy = options.policy ?? DEFAULT_MERGE_POLICY;
  const columnCache = new Map<string, ReadonlySet<string>>();

  async function columnsOf(tx: Statements, table: string): Promise<ReadonlySet<string>> {
    const cached = columnCache.get(table);
    if (cached) return cached;
    const rows = await tx.all<{ name: string }>(`PRAGMA table_info(${quoteName(table)})`);
    const columns = new Set(rows.map((row) => row.name));
    // A missing table is not cached: once it is rebuilt its columns are read again.
    if (columns.size > 0) columnCache.set(table, columns);
    return columns;
  }

  const heldRow = (tx: Statements, table: string, uid: string) =>
    tx.get(`SELECT * FROM ${quoteName(table)} WHERE "uid" = ? AND "tenant_id" = ?`, [uid, tenantId]);

  async function applyOne(tx: Statements, event: ApplyEvent): Promise<Outcome> {
    const table = event.tableName;
    if (!SYNCED.has(table) || event.rowUid === "") return "skipped";
    const payloadTenant = event.payload.tenant_id;
    if (typeof payloadTenant === "string" && payloadTenant !== tenantId) return "skipped";
    const appendOnly = policy.appendOnlyTables.has(table);

    if (event.action === "delete") {
      if (appendOnly) return "skipped";
      await tx.run(`DELETE FROM ${quoteName(table)} WHERE "uid" = ? AND "tenant_id" = ?`, [event.rowUid, tenantId]);
      return "applied";
    }

    const columns = await columnsOf(tx, table);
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
    if (event.version === 0 && !appendOnly && !mergers) {
      const held = await heldRow(tx, table, event.rowUid);
      if (held && isStaleCopy(pick(held, incoming), incoming)) return "skipped";
    }
    if (mergers) {
      const held = await heldRow(tx, table, event.rowUid);
      if (held) {
        const incomingIsNewer = isIncomingNewer(pick(held, incoming), incoming);
        const merged: Record<string, SqlValue> = { ...incoming };
        for (const [column, merge] of Object.entries(mergers)) {
          if (!(column in incoming)) continue;
          merged[column] = columnValue(merge({ held, incoming, merged, incomingIsNewer }));
        }
        Object.assign(incoming, merged);
      }
    }

    const fixed = insertOnly(policy, table);
    const updates = Object.keys(incoming).filter((c) => !fixed.has(c) && !(branchFilled && c === "branch_uid"));

    if (event.action === "update" && !appendOnly && updates.length > 0) {
      const set = updates.map((c) => `${quoteName(c)} = ?`).join(", ");
      const { changes } = await tx.run(
        `UPDATE ${quoteName(table)} SET ${set} WHERE "uid" = ? AND "tenant_id" = ?`,
        [...updates.map((c) => incoming[c] ?? null), event.rowUid, tenantId],
      );
      if (changes > 0) return "applied";
    }

    // A row first seen through an update carries no creation time of its own.
    const updatedAt = incoming.updated_at;
    if (incoming.created_at == null && columns.has("created_at") && typeof updatedAt === "string" && updatedAt !== "") {
      incoming.created_at = updatedAt;
    }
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
      const result: ApplyResult = { applied: 0, skipped: 0, failed: 0, lastError: null };
      for (const event of events) {
        try {
          result[await applyOne(tx, event)] += 1;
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
