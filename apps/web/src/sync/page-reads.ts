// What the rules of a page's events read, asked for all of them at once: the
// held copy of each row that a rule compares or merges, and the live rows that
// hold a key a pulled row brings. Once an event of the page has written a row or
// a key, what was read before is no longer sure for the events after it: they
// read it again on their own, after every earlier write.
import { quoteName } from "../local-db/sql-name";
import type { Row, SqlValue, StatementDriver } from "../local-db/statement-driver";

type Reads = Pick<StatementDriver, "all" | "get">;

/** What a page's events will read, gathered before any of them runs. */
export interface PageReadRequest {
  /** Uids of rows whose held copies a rule needs, by table. */
  held: Map<string, Set<string>>;
  /** Values of live keys that the page's rows bring, by table, then column. */
  keys: Map<string, Map<string, Set<string>>>;
}

export interface KeyValue {
  column: string;
  value: unknown;
}

export interface Holder {
  column: string;
  row: Row;
}

const CHUNK = 500;
const WANTED = "wendrilo_wanted";

const rowKey = (table: string, uid: string) => `${table}\u0000${uid}`;
const valueKey = (table: string, column: string, value: string) => `${table}\u0000${column}\u0000${value}`;

function chunks<T>(items: readonly T[]): T[][] {
  const out: T[][] = [];
  for (let at = 0; at < items.length; at += CHUNK) out.push(items.slice(at, at + CHUNK));
  return out;
}

export function emptyReadRequest(): PageReadRequest {
  return { held: new Map(), keys: new Map() };
}

export class PageReads {
  readonly #tenantId: string;
  /** Reads that see every write sent before them. */
  readonly #exact: Reads;
  readonly #held = new Map<string, Row | undefined>();
  readonly #holders = new Map<string, Row[]>();
  readonly #touchedRows = new Set<string>();
  readonly #touchedKeys = new Set<string>();
  /** Tables whose keys changed in ways not followed value by value. */
  readonly #unsureTables = new Set<string>();

  private constructor(tenantId: string, exact: Reads) {
    this.#tenantId = tenantId;
    this.#exact = exact;
  }

  /** Reads everything the request names, every statement sent together. */
  static async read(tx: Reads, tenantId: string, request: PageReadRequest, exact: Reads): Promise<PageReads> {
    const reads = new PageReads(tenantId, exact);
    const held = [...request.held].flatMap(([table, uids]) =>
      chunks([...uids]).map(async (part) => {
        for (const uid of part) reads.#held.set(rowKey(table, uid), undefined);
        const rows = await tx.all(
          `SELECT * FROM ${quoteName(table)} WHERE "tenant_id" = ? AND "uid" IN (${part.map(() => "?").join(", ")})`,
          [tenantId, ...part],
        );
        for (const row of rows) reads.#held.set(rowKey(table, String(row.uid)), row);
      }),
    );
    const holders = [...request.keys].flatMap(([table, columns]) =>
      [...columns].flatMap(([column, values]) =>
        chunks([...values]).map(async (part) => {
          for (const value of part) reads.#holders.set(valueKey(table, column, value), []);
          // Compared by SQLite as `column = ?` is, whatever the column's affinity; the wanted value comes back as sent.
          const rows = await tx.all(
            `WITH "wanted"("value") AS (VALUES ${part.map(() => "(?)").join(", ")}) ` +
              `SELECT "wanted"."value" AS "${WANTED}", "held".* FROM "wanted" ` +
              `JOIN ${quoteName(table)} AS "held" ON "held".${quoteName(column)} = "wanted"."value" ` +
              `WHERE "held"."tenant_id" = ? AND "held"."deleted_at" IS NULL`,
            [...part, tenantId],
          );
          for (const { [WANTED]: wanted, ...row } of rows) reads.#holders.get(valueKey(table, column, String(wanted)))?.push(row);
        }),
      ),
    );
    await Promise.all([...held, ...holders]);
    return reads;
  }

  /** The shop's copy of a row, or undefined when it holds none. */
  held(table: string, uid: string): Promise<Row | undefined> {
    const key = rowKey(table, uid);
    if (!this.#touchedRows.has(key) && this.#held.has(key)) return Promise.resolve(this.#held.get(key));
    return this.#exact.get(`SELECT * FROM ${quoteName(table)} WHERE "uid" = ? AND "tenant_id" = ?`, [uid, this.#tenantId]);
  }

  /** The live rows of the shop, other than this one, holding one of these key values; column by column. */
  async holders(table: string, uid: string, keys: readonly KeyValue[]): Promise<Holder[]> {
    const known = this.#knownHolders(table, uid, keys);
    if (known) return known;
    const found: Holder[] = [];
    for (const { column, value } of keys) {
      if (value === undefined || value === null) continue;
      const rows = await this.#exact.all(
        `SELECT * FROM ${quoteName(table)} WHERE "tenant_id" = ? AND ${quoteName(column)} = ? AND "deleted_at" IS NULL AND "uid" <> ?`,
        [this.#tenantId, value as SqlValue, uid],
      );
      for (const row of rows) found.push({ column, row });
    }
    return found;
  }

  #knownHolders(table: string, uid: string, keys: readonly KeyValue[]): Holder[] | null {
    if (this.#unsureTables.has(table)) return null;
    const found: Holder[] = [];
    for (const { column, value } of keys) {
      if (value === undefined || value === null) continue;
      if (typeof value !== "string") return null;
      const key = valueKey(table, column, value);
      const rows = this.#holders.get(key);
      if (!rows || this.#touchedKeys.has(key)) return null;
      for (const row of rows) {
        if (this.#touchedRows.has(rowKey(table, String(row.uid)))) return null;
        if (row.uid !== uid) found.push({ column, row });
      }
    }
    return found;
  }

  /** A row about to be written, with the key values it brings and those it had. */
  wrote(table: string, uid: string, keys: readonly KeyValue[] = []): void {
    this.#touchedRows.add(rowKey(table, uid));
    for (const { column, value } of keys) {
      if (value === undefined || value === null) continue;
      if (typeof value === "string") this.#touchedKeys.add(valueKey(table, column, value));
      else this.#unsureTables.add(table);
    }
  }

  /** Rows that gave up their keys: every later key of the table is read on its own. */
  yielded(table: string, uids: readonly string[]): void {
    this.#unsureTables.add(table);
    for (const uid of uids) this.#touchedRows.add(rowKey(table, uid));
  }
}
