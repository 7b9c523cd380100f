// Changing a row read back from the shop database: its update event carries the whole row as it now is.
import type { RowValues, WriteList } from "../local-db/repository/write-list";
import type { Row, SqlValue } from "../local-db/statement-driver";

const isSqlValue = (value: unknown): value is SqlValue =>
  value === null || typeof value === "string" || typeof value === "number" || typeof value === "boolean";

/** Queues the update of the read row (found by its uid) and its event; a row without a text uid is a fault. */
export function changeRow(writes: WriteList, table: string, tenantId: string, row: Row, set: RowValues): void {
  if (typeof row.uid !== "string") throw new Error(`a ${table} row without a uid cannot be changed`);
  const after: Record<string, SqlValue> = {};
  for (const [name, value] of Object.entries(row)) if (isSqlValue(value)) after[name] = value;
  writes.update(table, tenantId, row.uid, set, { ...after, ...set });
}
