// The writes of one posting, gathered while its reads run and sent together after them as one phase:
// every inserted row of a synced table goes with exactly one outbox event that carries the row as inserted.
import { META_UPSERT_SQL, OUTBOX_INSERT_SQL } from "../replica-ddl.generated";
import { quoteName } from "../sql-name";
import type { StatementDriver, SqlValue } from "../statement-driver";

export interface Statement {
  readonly sql: string;
  readonly params: readonly SqlValue[];
}

export type RowValues = Readonly<Record<string, SqlValue>>;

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
    await Promise.all(this.statements.map(({ sql, params }) => tx.run(sql, params)));
  }
}
