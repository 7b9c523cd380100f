// A shop database through the real doors for the selling tests, and terse inserts: a test names the
// columns it is about, the times and tenant are filled in.
import { quoteName } from "../../local-db/sql-name";
import type { SqliteDriver, SqlValue } from "../../local-db/sqlite-driver";
import { replicaStatements } from "../../local-db/schema/statements";
import { replicaTables } from "../../local-db/schema/tables";
import type { DoorsReplicas } from "../../local-db/testing/doors-driver";

export const SHOP = "01JSHOP0000000000000000000";
export const AT = "2025-03-10T12:00:00.000Z";

let files = 0;

export async function shopDatabase(replicas: DoorsReplicas): Promise<SqliteDriver> {
  const db = await replicas.open(`selling-${++files}.sqlite3`);
  for (const statement of replicaStatements()) await db.exec(statement);
  return db;
}

export async function insert(db: SqliteDriver, table: string, rows: readonly Record<string, SqlValue>[]) {
  for (const given of rows) {
    const declared = new Set(replicaTables.find((t) => t.name === table)?.columns.map((c) => c.name));
    const filled = ["tenant_id", "created_at", "updated_at"].filter((name) => declared.has(name));
    const row = { ...Object.fromEntries(filled.map((name) => [name, name === "tenant_id" ? SHOP : AT])), ...given };
    const names = Object.keys(row);
    await db.run(
      `INSERT INTO ${quoteName(table)} (${names.map(quoteName).join(", ")}) VALUES (${names.map(() => "?").join(", ")})`,
      Object.values(row),
    );
  }
}
