// The rows a posting writes, sent as few statements: the rows of each table in one INSERT of many rows, and
// their "insert" events in one more (record-sale-events.ts). What is stored is what one INSERT per row and
// per event stores: each table's rows in the order they were told, the events in that order with seq
// following one another, each carrying its row as given.
import { quoteName } from "../sql-name";
import { chunks } from "./chunks";
import { eventInserts, type PostedEvent } from "./record-sale-events";
import type { RowValues, Statement } from "./write-list";

/** SQLite's limit of host parameters in one statement; a larger table goes in several statements. */
export const MOST_PARAMETERS = 32766;

type Row = RowValues & { uid: string };

/** One table's rows, all of one set of columns in one order, as INSERTs of as many rows as SQLite binds. */
function rowInserts(table: string, rows: readonly Row[], most: number): Statement[] {
  const names = Object.keys(rows[0]!);
  const columns = names.join("\u0000");
  const odd = rows.find((row) => Object.keys(row).join("\u0000") !== columns);
  if (odd) throw new Error(`rows of ${table} written together must have the same columns in the same order (row ${odd.uid})`);
  // OR FAIL spares SQLite the journal that would undo a failed statement alone; a failure rolls back the posting.
  const head = `INSERT OR FAIL INTO ${quoteName(table)} (${names.map(quoteName).join(", ")}) VALUES `;
  const row = `(${names.map(() => "?").join(",")})`;
  return chunks(rows, Math.max(1, Math.floor(most / names.length))).map((piece) => ({
    sql: head + Array.from(piece, () => row).join(","),
    params: piece.flatMap((r) => names.map((name) => r[name]!)),
  }));
}

export class PostedRows {
  private readonly tables = new Map<string, Row[]>();
  private readonly events: PostedEvent[] = [];
  /** The events' uids in the order the rows were told. */
  readonly outboxUids: string[] = [];

  constructor(
    private readonly newId: () => string,
    /** The posting time, ISO-8601 UTC: the events' created_at. */
    private readonly now: string,
    private readonly most: number = MOST_PARAMETERS,
  ) {}

  /** The row, and its "insert" event carrying it as given. */
  insert(table: string, row: Row): void {
    // Taken as it is now: the event carries the row as told, whatever becomes of the object later.
    const told = { ...row };
    const rows = this.tables.get(table) ?? [];
    rows.push(told);
    this.tables.set(table, rows);
    const uid = this.newId();
    this.outboxUids.push(uid);
    this.events.push({ uid, table, row: told });
  }

  /** The rows' INSERTs, table by table in the order each table was first told, then the events'. */
  statements(): Statement[] {
    return [
      ...[...this.tables].flatMap(([table, rows]) => rowInserts(table, rows, this.most)),
      ...eventInserts(this.events, this.now, this.most),
    ];
  }
}
