// The writes of one posting, gathered while its reads run and sent together after them as one phase:
// every inserted row of a synced table goes with exactly one outbox event that carries the row as inserted.
import { META_UPSERT_SQL, OUTBOX_INSERT_SQL } from "../replica-ddl.generated";
import { quoteName } from "../sql-name";
import type { StatementDriver, SqlValue } from "../statement-driver";

export interface Statement {
  readonly sql: string;
  readonly params: readonly SqlValue[];
  /** For a guarded update: the refusal thrown when it changes no row, which rolls the transaction back. */
  readonly refusal?: () => Error;
}

export type RowValues = Readonly<Record<string, SqlValue>>;

/** Rows per statement of insertMany: well below SQLite's limit on bound parameters for any table's width. */
const ROWS_PER_STATEMENT = 200;

export class WriteList {
  readonly statements: Statement[] = [];
  readonly outboxUids: string[] = [];

  constructor(
    private readonly newId: () => string,
    /** The posting time, ISO-8601 UTC. */
    private readonly now: string,
  ) {}

  /** The row and its "insert" event. */
  insert(table: string, row: RowValues & { uid: string }): void {
    const names = Object.keys(row);
    this.statements.push({
      sql: `INSERT INTO ${quoteName(table)} (${names.map(quoteName).join(", ")}) VALUES (${names.map(() => "?").join(", ")})`,
      params: names.map((name) => row[name]!),
    });
    this.event(table, "insert", row.uid, row);
  }

  /**
   * Many rows of one table (all with the same columns) and their "insert" events, a few hundred rows per
   * statement: a long list costs a few hundred statements instead of two per row, and little more text than its
   * differing values. A column with one value across a statement's rows is bound once; each event's payload is
   * the row as stored, read back in the same statement. The events follow one another in seq as single inserts'
   * would: the VALUES list is read in full before the outbox grows, so every row adds its place in the list to
   * the same largest seq.
   */
  insertMany(table: string, rows: readonly (RowValues & { uid: string })[]): void {
    const names = rows[0] ? Object.keys(rows[0]) : [];
    const tuple = (width: number) => `(${Array.from({ length: width }, () => "?").join(", ")})`;
    const payload = `json_object(${names.map((name) => `'${name}', t.${quoteName(name)}`).join(", ")})`;
    for (let start = 0; start < rows.length; start += ROWS_PER_STATEMENT) {
      const chunk = rows.slice(start, start + ROWS_PER_STATEMENT);
      const varying = names.filter((name) => name === "uid" || chunk.some((row) => row[name] !== chunk[0]![name]));
      const shared = new Map(names.filter((name) => !varying.includes(name)).map((name) => [name, chunk[0]![name]!]));
      this.statements.push({
        sql:
          `INSERT INTO ${quoteName(table)} (${names.map(quoteName).join(", ")}) ` +
          `SELECT ${names.map((name) => (shared.has(name) ? "?" : `"column${varying.indexOf(name) + 1}"`)).join(", ")} ` +
          `FROM (VALUES ${chunk.map(() => tuple(varying.length)).join(", ")})`,
        params: [...shared.values(), ...chunk.flatMap((row) => varying.map((name) => row[name]!))],
      });
      const events = chunk.map((row, index) => {
        const uid = this.newId();
        this.outboxUids.push(uid);
        return [uid, row.uid, index + 1];
      });
      this.statements.push({
        sql:
          `INSERT INTO "outbox" ("uid", "table_name", "action", "row_uid", "payload", "created_at", "seq") ` +
          `SELECT v."column1", ?, 'insert', t."uid", ${payload}, ?, (SELECT COALESCE(MAX("seq"), 0) FROM "outbox") + v."column3" ` +
          `FROM (VALUES ${events.map(() => tuple(3)).join(", ")}) AS v JOIN ${quoteName(table)} AS t ON t."uid" = v."column2" ` +
          `ORDER BY v."column3"`,
        params: [table, this.now, ...events.flat()],
      });
    }
  }

  /** Sets columns of one row of the shop and queues its "update" event carrying the row as it now is. */
  update(table: string, tenantId: string, uid: string, set: RowValues, after: RowValues): void {
    const names = Object.keys(set);
    this.statements.push({
      sql:
        `UPDATE ${quoteName(table)} SET ${names.map((name) => `${quoteName(name)} = ?`).join(", ")} ` +
        `WHERE "tenant_id" = ? AND "uid" = ?`,
      params: [...names.map((name) => set[name]!), tenantId, uid],
    });
    this.event(table, "update", uid, after);
  }

  /**
   * Like update, but only where the guard (SQL over the row's own columns) still holds; when it no longer does
   * (another till got there first) sending throws the refusal.
   */
  guardedUpdate(
    table: string,
    tenantId: string,
    uid: string,
    set: RowValues,
    guard: { sql: string; params: readonly SqlValue[] },
    after: RowValues,
    refusal: () => Error,
  ): void {
    const names = Object.keys(set);
    this.statements.push({
      sql:
        `UPDATE ${quoteName(table)} SET ${names.map((name) => `${quoteName(name)} = ?`).join(", ")} ` +
        `WHERE "tenant_id" = ? AND "uid" = ? AND (${guard.sql})`,
      params: [...names.map((name) => set[name]!), tenantId, uid, ...guard.params],
      refusal,
    });
    this.event(table, "update", uid, after);
  }

  /** A device-local meta key written, or removed when the value is null; meta never syncs. */
  meta(key: string, value: string | null): void {
    this.statements.push(
      value === null
        ? { sql: `DELETE FROM "meta" WHERE "key" = ?`, params: [key] }
        : { sql: META_UPSERT_SQL, params: [key, value] },
    );
  }

  /** A statement of its own, such as a derived count; it writes no event. */
  raw(statement: Statement): void {
    this.statements.push(statement);
  }

  // One INSERT per event: the seq subquery of a multi-row INSERT would give every row the same seq.
  private event(table: string, action: "insert" | "update", rowUid: string, payload: RowValues): void {
    const uid = this.newId();
    this.outboxUids.push(uid);
    this.statements.push({
      sql: OUTBOX_INSERT_SQL,
      params: [uid, table, action, rowUid, JSON.stringify(payload), this.now],
    });
  }

  /**
   * Sends every write at once, as one phase: the native side runs them in the order sent, so each event's seq
   * follows the one before. The first failure rejects the phase, and the transaction's ROLLBACK then queues
   * behind the writes already on their way.
   */
  async send(tx: StatementDriver): Promise<void> {
    const answers = await Promise.all(this.statements.map(({ sql, params }) => tx.run(sql, params)));
    // A guarded update that changed nothing refuses the whole write; the transaction rolls back what ran after it.
    this.statements.forEach(({ refusal }, index) => {
      if (refusal && answers[index]!.changes !== 1) throw refusal();
    });
  }
}
