// The writes of one posting, gathered while its reads run and sent together after them as one phase:
// every inserted row of a synced table goes with exactly one outbox event that carries the row as inserted.
import { META_UPSERT_SQL } from "../meta";
import { OUTBOX_INSERT_SQL } from "../replica-ddl.generated";
import { quoteName } from "../sql-name";
import { packedIdAt, packIds } from "./packed-ids";
import type { StatementDriver, SqlValue } from "../statement-driver";

export interface Statement {
  readonly sql: string;
  readonly params: readonly SqlValue[];
  /** For a guarded update: the refusal thrown when it changes no row, which rolls the transaction back. */
  readonly refusal?: () => Error;
}

export type RowValues = Readonly<Record<string, SqlValue>>;

export class WriteList {
  readonly statements: Statement[] = [];
  /** The events queued row by row; those of insertSelect are not listed, as only the database knows how many it wrote. */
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
   * Rows that the database makes itself with one INSERT ... SELECT, and their "insert" events: rows that come
   * from the database need not travel to the page and back. `rows` selects "place" (0, 1, 2, ... in the order
   * the rows are to be written) and the columns `names`, all but "uid"; it gives at most `most` rows. The rows'
   * uids and their events' uids are made here and bound packed, one text each, taken by place. The events
   * follow one another in seq in the order of places, each carrying its row as stored: the SELECT reads the
   * outbox, so SQLite reads it in full before the outbox grows.
   */
  insertSelect(table: string, names: readonly string[], rows: { sql: string; params: readonly SqlValue[] }, most: number): void {
    const rowIds = packIds(Array.from({ length: most }, () => this.newId()));
    const eventIds = packIds(Array.from({ length: most }, () => this.newId()));
    const written = packedIdAt(`s."place"`, rowIds);
    this.statements.push({
      sql:
        `INSERT INTO ${quoteName(table)} ("uid", ${names.map(quoteName).join(", ")}) ` +
        `SELECT ${written.sql}, ${names.map((name) => `s.${quoteName(name)}`).join(", ")} FROM (${rows.sql}) AS s ORDER BY s."place"`,
      params: [...written.params, ...rows.params],
    });
    const event = packedIdAt(`p."place"`, eventIds);
    const row = packedIdAt(`p."place"`, rowIds);
    const payload = `json_object(${["uid", ...names].map((name) => `'${name}', t.${quoteName(name)}`).join(", ")})`;
    this.statements.push({
      sql:
        `INSERT INTO "outbox" ("uid", "table_name", "action", "row_uid", "payload", "created_at", "seq") ` +
        `WITH RECURSIVE "places"("place") AS (SELECT 0 WHERE ? > 0 UNION ALL SELECT "place" + 1 FROM "places" WHERE "place" + 1 < ?) ` +
        `SELECT ${event.sql}, ?, 'insert', t."uid", ${payload}, ?, ` +
        `(SELECT COALESCE(MAX("seq"), 0) FROM "outbox") + ROW_NUMBER() OVER (ORDER BY p."place") ` +
        `FROM "places" AS p JOIN ${quoteName(table)} AS t ON t."uid" = ${row.sql} ORDER BY p."place"`,
      params: [most, most, ...event.params, table, this.now, ...row.params],
    });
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
   * behind the writes already on their way. The transaction's `last` phase takes its COMMIT along, unless a
   * write must be checked by its answer first.
   */
  async send(tx: StatementDriver, { last = false } = {}): Promise<void> {
    const sent = this.statements.map(({ sql, params }) => tx.run(sql, params));
    if (last && this.statements.every(({ refusal }) => refusal === undefined)) tx.commitBehind?.();
    const answers = await Promise.all(sent);
    // A guarded update that changed nothing refuses the whole write; the transaction rolls back what ran after it.
    this.statements.forEach(({ refusal }, index) => {
      if (refusal && answers[index]!.changes !== 1) throw refusal();
    });
  }
}
