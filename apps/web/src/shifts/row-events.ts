// Writes of synced rows, each with the one outbox event that carries the row as it now is.
import { OUTBOX_INSERT_SQL } from "../local-db/replica-ddl.generated";
import { selectColumns } from "../local-db/repository/sql";
import { quoteName } from "../local-db/sql-name";
import type { Row, SqlValue, StatementDriver } from "../local-db/statement-driver";

export interface EventScope {
  readonly tenantId: string;
  readonly newId: () => string;
  /** The write's time, ISO-8601 UTC. */
  readonly at: string;
}

async function event(tx: StatementDriver, scope: EventScope, table: string, action: "insert" | "update", uid: string, row: Row) {
  await tx.run(OUTBOX_INSERT_SQL, [scope.newId(), table, action, uid, JSON.stringify(row), scope.at]);
}

export async function insertWithEvent(
  tx: StatementDriver,
  scope: EventScope,
  table: string,
  row: Readonly<Record<string, SqlValue>> & { uid: string },
): Promise<void> {
  const names = Object.keys(row);
  await tx.run(
    `INSERT INTO ${quoteName(table)} (${names.map(quoteName).join(", ")}) VALUES (${names.map(() => "?").join(", ")})`,
    names.map((name) => row[name]!),
  );
  await event(tx, scope, table, "insert", row.uid, row);
}

/**
 * Sets columns of one row only while the guard holds (a condition on the row's own columns, written in
 * the statement), and queues the update event with the row as it then is. Answers whether a row changed:
 * when none did, nothing is written.
 */
export async function guardedUpdateWithEvent(
  tx: StatementDriver,
  scope: EventScope,
  table: string,
  uid: string,
  set: Readonly<Record<string, SqlValue>>,
  guard: string,
): Promise<boolean> {
  const names = Object.keys(set);
  const { changes } = await tx.run(
    `UPDATE ${quoteName(table)} SET ${names.map((name) => `${quoteName(name)} = ?`).join(", ")} ` +
      `WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL AND (${guard})`,
    [...names.map((name) => set[name]!), scope.tenantId, uid],
  );
  if (changes === 0) return false;
  const after = await tx.get(`SELECT ${selectColumns(table)} FROM ${quoteName(table)} WHERE "tenant_id" = ? AND "uid" = ?`, [
    scope.tenantId,
    uid,
  ]);
  if (!after) throw new Error(`${table} ${uid} changed but cannot be read back`);
  await event(tx, scope, table, "update", uid, after);
  return true;
}
