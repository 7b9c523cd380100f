// The "insert" events of a posting's rows: in the order the rows were told, seq one after another from the
// largest in the outbox, each payload the row as JSON.stringify writes it.
import type { SqlValue } from "../statement-driver";
import { chunks } from "./chunks";
import type { RowValues, Statement } from "./write-list";

export interface PostedEvent {
  readonly uid: string;
  readonly table: string;
  readonly row: RowValues & { uid: string };
}

/**
 * The events' INSERTs, as few as SQLite binds: each takes the largest seq as it finds it and numbers its
 * events on by place. Reading the outbox, SQLite reads it in full before the first event goes in. OR FAIL: a
 * statement of many rows that fails keeps the rows before the failing one, so SQLite keeps no journal to undo
 * it alone; the posting's failure rolls back the whole transaction anyway.
 */
export function eventInserts(events: readonly PostedEvent[], now: string, most: number): Statement[] {
  return chunks(events, Math.max(1, Math.floor((most - 1) / 4))).map((piece) => ({
    sql:
      `INSERT OR FAIL INTO "outbox" ("uid", "table_name", "action", "row_uid", "payload", "created_at", "seq") ` +
      `SELECT e.column1, e.column3, 'insert', e.column4, e.column5, ?, ` +
      `(SELECT COALESCE(MAX("seq"), 0) FROM "outbox") + e.column2 ` +
      `FROM (VALUES ${piece.map((_, index) => `(?,${index + 1},?,?,?)`).join(",")}) AS e`,
    params: [now, ...piece.flatMap((e): SqlValue[] => [e.uid, e.table, e.row.uid, JSON.stringify(e.row)])],
  }));
}
