// The "insert" events of a posting's rows: in the order the rows were told, seq one after another from the
// largest in the outbox, each payload the row as JSON.stringify writes it. Where SQLite's json_object writes
// every value of the rows exactly so, it makes the payloads from the rows' values, which then cross once as
// values instead of again inside a text of names and quotes; otherwise the payload texts cross as they are.
import type { SqlValue, StatementDriver } from "../statement-driver";
import type { RowValues, Statement } from "./write-list";

export interface PostedEvent {
  readonly uid: string;
  readonly table: string;
  readonly row: RowValues & { uid: string };
}

/**
 * Whether json_object writes the value, once it has crossed to SQLite, as JSON.stringify writes it. Text and
 * null are written alike, and so are whole numbers that cross as 64-bit integers. SQLite writes a fraction
 * with 15 significant digits less trailing zeros, and without exponent from 1e-4 to 1e15: alike when that is
 * the shortest text of the number, which is what JSON.stringify writes.
 */
export function writtenAlike(value: SqlValue): boolean {
  if (value === null || typeof value === "string") return true;
  if (typeof value !== "number" || !Number.isFinite(value)) return false;
  if (Number.isInteger(value)) return Math.abs(value) < 9e18;
  const size = Math.abs(value);
  if (size < 1e-4 || size >= 1e15) return false;
  return String(value) === value.toPrecision(15).replace(/0+$/, "");
}

const literal = (text: string): string => `'${text.replaceAll("'", "''")}'`;

/** Consecutive pieces of at most `size` items. */
export function pieces<T>(items: readonly T[], size: number): T[][] {
  const out: T[][] = [];
  for (let start = 0; start < items.length; start += size) out.push(items.slice(start, start + size));
  return out;
}

/**
 * The events cut where no table's rows go on past the cut: the items and stock movements of a sale
 * alternate, so they share a part, while the invoice and the payments each have one of their own.
 */
function parts(events: readonly PostedEvent[]): PostedEvent[][] {
  const last = new Map(events.map((event, index) => [event.table, index]));
  const out: PostedEvent[][] = [];
  let start = 0;
  let end = 0;
  events.forEach((event, index) => {
    end = Math.max(end, last.get(event.table)!);
    if (index === end) {
      out.push(events.slice(start, index + 1));
      start = index + 1;
    }
  });
  return out;
}

// OR FAIL: a statement of many rows that fails keeps the rows before the failing one, so SQLite keeps no
// journal to undo it alone; the posting's failure rolls back the whole transaction anyway. The seq of an
// event is the given seq before the statement's first event plus the event's place.
const INSERT_EVENTS = `INSERT OR FAIL INTO "outbox" ("uid", "table_name", "action", "row_uid", "payload", "created_at", "seq") `;

/** Events whose payload texts cross as they are: (uid, place, table, row uid, payload). */
function textEvents(events: readonly PostedEvent[], at: EventPlace, most: number): Statement[] {
  return pieces(events, Math.max(1, Math.floor((most - 2) / 4))).map((piece) => ({
    sql:
      INSERT_EVENTS +
      `SELECT e.column1, e.column3, 'insert', e.column4, e.column5, ?, ? + e.column2 ` +
      `FROM (VALUES ${piece.map((_, index) => `(?,${index + 1},?,?,?)`).join(",")}) AS e`,
    params: [at.now, at.seqBefore(piece.length), ...piece.flatMap((e): SqlValue[] => [e.uid, e.table, e.row.uid, JSON.stringify(e.row)])],
  }));
}

/**
 * Events whose payloads json_object makes: (uid, place, [table's index,] the row's values), the values of
 * a narrower table's rows padded with NULL.
 */
function madeEvents(events: readonly PostedEvent[], at: EventPlace, most: number): Statement[] {
  const tables = [...new Map(events.map((e) => [e.table, Object.keys(e.row)])).entries()];
  const indexOf = new Map(tables.map(([table], index) => [table, index]));
  const several = tables.length > 1;
  const firstValue = several ? 4 : 3;
  const width = Math.max(...tables.map(([, names]) => names.length));
  // One expression when every table's is the same (the row uid, first in every row), else one per table.
  const perTable = (expression: (table: string, names: readonly string[]) => string): string => {
    const each = tables.map(([table, names]) => expression(table, names));
    if (each.every((text) => text === each[0])) return each[0]!;
    return `CASE e.column3 ${each.map((text, index) => `WHEN ${index} THEN ${text}`).join(" ")} END`;
  };
  const value = (names: readonly string[], name: string) => `e.column${firstValue + names.indexOf(name)}`;
  const payload = (names: readonly string[]) =>
    `json_object(${names.map((name) => `${literal(name)},${value(names, name)}`).join(",")})`;
  const perEvent = firstValue - 2 + width;
  return pieces(events, Math.max(1, Math.floor((most - 2) / perEvent))).map((piece) => ({
    sql:
      INSERT_EVENTS +
      `SELECT e.column1, ${perTable(literal)}, 'insert', ${perTable((_, names) => value(names, "uid"))}, ` +
      `${perTable((_, names) => payload(names))}, ?, ? + e.column2 ` +
      `FROM (VALUES ${piece.map((_, index) => `(?,${index + 1}${",?".repeat(perEvent - 1)})`).join(",")}) AS e`,
    params: [
      at.now,
      at.seqBefore(piece.length),
      ...piece.flatMap((e): SqlValue[] => {
        const values = Object.values(e.row);
        return [e.uid, ...(several ? [indexOf.get(e.table)!] : []), ...values, ...Array<null>(width - values.length).fill(null)];
      }),
    ],
  }));
}

/** The largest seq in the outbox, 0 when it is empty: what one more event per statement would count on from. */
export async function largestOutboxSeq(tx: StatementDriver): Promise<number> {
  const row = await tx.get<{ seq: unknown }>(`SELECT COALESCE(MAX("seq"), 0) AS "seq" FROM "outbox"`);
  const seq = row?.seq;
  if (typeof seq !== "number" || !Number.isFinite(seq)) throw new RangeError(`the outbox's largest seq is not a number: ${JSON.stringify(seq)}`);
  return seq;
}

/** The events' created_at, and the seq before the next statement's events, which it moves past them. */
interface EventPlace {
  readonly now: string;
  seqBefore(count: number): number;
}

/**
 * The events' INSERTs, in the order the rows were told, numbered on from `largestSeq`: the largest seq in the
 * outbox, read in the same transaction. Reading it there keeps the INSERTs from reading the outbox they
 * write, which would have SQLite copy their rows aside first.
 */
export function eventInserts(events: readonly PostedEvent[], now: string, largestSeq: number, most: number): Statement[] {
  let seq = largestSeq;
  const at: EventPlace = {
    now,
    seqBefore: (count) => {
      const before = seq;
      seq += count;
      return before;
    },
  };
  return parts(events).flatMap((part) =>
    part.every((e) => Object.values(e.row).every(writtenAlike)) ? madeEvents(part, at, most) : textEvents(part, at, most),
  );
}
