// A shop database with the full schema through the real doors, and terse row inserts
// for tests: each row names what the test is about, the fixture fills the rest.
import { applySchema } from "../reconcile";
import { SECRET_COLUMNS } from "../replica-ddl.generated";
import { replicaStatements } from "../schema/statements";
import { replicaTables } from "../schema/tables";
import { quoteName } from "../sql-name";
import type { Row, StatementDriver, SqlValue } from "../statement-driver";
import type { ReplicaDoors } from "../../testing/replica-doors";

export const NOW = "2024-05-01T10:00:00.000Z";

let files = 0;

/** A new database file with the shop schema applied. */
export async function freshShopDatabase(replicas: ReplicaDoors): Promise<StatementDriver> {
  const db = await replicas.open(`wendrilo-fixture-${++files}.sqlite3`);
  await db.transaction((tx) => applySchema(tx, replicaStatements(), { withheldColumns: SECRET_COLUMNS }));
  return db;
}

/**
 * Inserts rows of the shop. Columns left out keep their defaults; a required
 * column without one gets "tenantId" for "tenant_id", NOW for a time, 0 for a
 * number and the column name with the row's uid for any other text.
 */
export async function insertRows(db: StatementDriver, tenantId: string, table: string, rows: readonly Row[]): Promise<void> {
  const declared = replicaTables.find((t) => t.name === table);
  if (!declared) throw new Error(`no declared table ${table}`);
  for (const given of rows) {
    const row: Record<string, unknown> = { ...given };
    for (const column of declared.columns) {
      if (column.name in row || !column.notNull || column.default !== undefined || column.primaryKey) continue;
      if (column.name === "tenant_id") row.tenant_id = tenantId;
      else if (column.name.endsWith("_at")) row[column.name] = NOW;
      else row[column.name] = column.type === "TEXT" ? `${column.name}-${String(given.uid)}` : 0;
    }
    const names = Object.keys(row);
    await db.run(
      `INSERT INTO ${quoteName(table)} (${names.map(quoteName).join(", ")}) VALUES (${names.map(() => "?").join(", ")})`,
      names.map((name) => row[name] as SqlValue),
    );
  }
}
