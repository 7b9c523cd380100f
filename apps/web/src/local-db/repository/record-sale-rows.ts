// The rows a posting writes, sent as few statements: the rows of each table in one INSERT of many rows, and
// every row's "insert" event in one more. What is stored is what one INSERT per row and per event stores:
// each table's rows in the order they were told, the events in that order with seq following one another,
// each carrying its row as given.
import { quoteName } from "../sql-name";
import type { SqlValue } from "../statement-driver";
import type { RowValues, Statement } from "./write-list";

/** SQLite's limit of host parameters in one statement; a larger table goes in several statements. */
export const MOST_PARAMETERS = 32766;

type Row = RowValues & { uid: string };

interface Event {
  readonly uid: string;
  readonly table: string;
  readonly rowUid: string;
  readonly payload: string;
}

/** Consecutive pieces of at most `size` items. */
function pieces<T>(items: readonly T[], size: number): T[][] {
  const out: T[][] = [];
  for (let start = 0; start < items.length; start += size) out.push(items.slice(start, start + size));
  return out;
}

function tuple(width: number): string {
  return `(${Array.from({ length: width }, () => "?").join(", ")})`;
}

/** One table's rows, all of one set of columns in one order, as INSERTs of as many rows as SQLite binds. */
function rowInserts(table: string, rows: readonly Row[], most: number): Statement[] {
  const names = Object.keys(rows[0]!);
  const columns = names.join("\u0000");
  const odd = rows.find((row) => Object.keys(row).join("\u0000") !== columns);
  if (odd) throw new Error(`rows of ${table} written together must have the same columns in the same order (row ${odd.uid})`);
  const head = `INSERT INTO ${quoteName(table)} (${names.map(quoteName).join(", ")}) VALUES `;
  const row = tuple(names.length);
  return pieces(rows, Math.max(1, Math.floor(most / names.length))).map((piece) => ({
    sql: head + Array.from(piece, () => row).join(", "),
    params: piece.flatMap((r) => names.map((name) => r[name]!)),
  }));
}

/**
 * The events, in order: each statement takes the largest seq as it finds it and numbers its events on from
 * there. The SELECT reads the outbox, so SQLite reads it in full before the first event goes in.
 */
function eventInserts(events: readonly Event[], now: string, most: number): Statement[] {
  const perEvent = 4;
  return pieces(events, Math.max(1, Math.floor((most - 1) / perEvent))).map((piece) => ({
    sql:
      `INSERT INTO "outbox" ("uid", "table_name", "action", "row_uid", "payload", "created_at", "seq") ` +
      `SELECT e."column1", e."column2", 'insert', e."column3", e."column4", ?, ` +
      `(SELECT COALESCE(MAX("seq"), 0) FROM "outbox") + e."column5" ` +
      `FROM (VALUES ${piece.map((_, index) => `(?, ?, ?, ?, ${index + 1})`).join(", ")}) AS e ORDER BY e."column5"`,
    params: [now, ...piece.flatMap((e): SqlValue[] => [e.uid, e.table, e.rowUid, e.payload])],
  }));
}

export class PostedRows {
  private readonly tables = new Map<string, Row[]>();
  private readonly events: Event[] = [];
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
    const rows = this.tables.get(table) ?? [];
    rows.push(row);
    this.tables.set(table, rows);
    const uid = this.newId();
    this.outboxUids.push(uid);
    this.events.push({ uid, table, rowUid: row.uid, payload: JSON.stringify(row) });
  }

  /** The rows' INSERTs, table by table in the order each table was first told, then the events'. */
  statements(): Statement[] {
    return [
      ...[...this.tables].flatMap(([table, rows]) => rowInserts(table, rows, this.most)),
      ...eventInserts(this.events, this.now, this.most),
    ];
  }
}
