// Checks every store write must pass: each row's newest outbox event carries the row as it now is, and a
// write that fails at any statement leaves the file as it was.
import { expect } from "vitest";
import type { ReplicaDoors } from "../../testing/replica-doors";
import type { Row, StatementDriver } from "../statement-driver";

/** Every row of the tables and every outbox event. */
export async function tableSnapshot(db: StatementDriver, tables: readonly string[]): Promise<Record<string, Row[]>> {
  const rows: Record<string, Row[]> = {};
  for (const table of [...tables, "outbox"]) rows[table] = await db.all(`SELECT * FROM "${table}" ORDER BY 1`);
  return rows;
}

/** Each row that has events has its newest one (by seq) carry the row; answers how many rows had events. */
export async function expectNewestEventsCarryRows(db: StatementDriver, tables: readonly string[]): Promise<number> {
  const events = await db.all<{ table_name: string; row_uid: string; payload: string }>(
    `SELECT "table_name", "row_uid", "payload" FROM "outbox" ORDER BY "seq"`,
  );
  let carried = 0;
  for (const table of tables) {
    for (const row of await db.all(`SELECT * FROM "${table}"`)) {
      const own = events.filter((e) => e.table_name === table && e.row_uid === row.uid);
      if (own.length === 0) continue;
      carried += 1;
      // An insert event may leave out columns that keep their defaults.
      const payload = JSON.parse(own.at(-1)!.payload) as Row;
      for (const [column, value] of Object.entries(row)) expect(payload[column] ?? null, `${table}.${column}`).toEqual(value);
    }
  }
  return carried;
}

/**
 * Runs the write once to count its statements, then on a copy of the same start fails each statement in
 * turn: every failure must leave the tables and the outbox as they were.
 */
export async function expectAtomicWrite(
  replicas: ReplicaDoors,
  fresh: () => Promise<StatementDriver>,
  tables: readonly string[],
  write: (db: StatementDriver) => Promise<unknown>,
): Promise<void> {
  const probe = await fresh();
  const start = replicas.calls.length;
  await write(probe);
  const statements = replicas.calls.length - start;
  const db = await fresh();
  const before = await tableSnapshot(db, tables);
  for (let failAt = 0; failAt < statements; failAt++) {
    let seen = 0;
    replicas.intercept = (call) =>
      String(call.args?.sql).startsWith("ROLLBACK") || seen++ !== failAt
        ? undefined
        : { code: "SQLITE_IOERR", message: `injected at statement ${failAt}` };
    await expect(write(db)).rejects.toThrow(`injected at statement ${failAt}`);
    replicas.intercept = undefined;
    expect(await tableSnapshot(db, tables), `failure at statement ${failAt}`).toEqual(before);
  }
}
