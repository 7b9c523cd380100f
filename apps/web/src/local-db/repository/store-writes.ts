// What the store screens' writes share: who writes and when, the live row an edit starts from, and the
// update and soft-delete of one row queued with the event that carries the whole row after the change.
import { newUlid } from "../../common/ulid";
import { replicaTables } from "../schema/tables";
import { quoteName } from "../sql-name";
import type { Row, SqlValue, StatementDriver } from "../statement-driver";
import { selectColumns } from "./sql";
import { WriteList, type RowValues } from "./write-list";

export interface StoreWriteContext {
  readonly tenantId: string;
  readonly deviceId: string;
  /** The signed-in staff member; stamped on the rows of tables that record who changed them. */
  readonly staffUid: string | null;
  readonly now?: () => Date;
  readonly newId?: () => string;
}

export interface StoreWrite {
  readonly at: string;
  readonly newId: () => string;
  readonly writes: WriteList;
}

export function beginStoreWrite(context: StoreWriteContext): StoreWrite {
  const at = (context.now ?? (() => new Date()))().toISOString();
  const newId = context.newId ?? (() => newUlid());
  return { at, newId, writes: new WriteList(newId, at) };
}

const columnsOf = new Map(replicaTables.map((t) => [t.name, new Set(t.columns.map((c) => c.name))]));

/** A declared default as the value SQLite stores for it; undefined for an expression. */
function defaultValue(expression: string | undefined): SqlValue | undefined {
  if (expression === undefined) return null;
  if (/^-?\d+(\.\d+)?$/.test(expression)) return Number(expression);
  const quoted = /^'((?:[^']|'')*)'$/.exec(expression);
  return quoted ? quoted[1]!.replaceAll("''", "'") : undefined;
}

/** Queues the insert of a row whose event carries every column, those left out at their declared defaults. */
export function queueInsert(write: StoreWrite, table: string, row: RowValues & { uid: string }): void {
  const full: Record<string, SqlValue> = {};
  for (const column of replicaTables.find((t) => t.name === table)?.columns ?? []) {
    const value = column.name in row ? row[column.name] : defaultValue(column.default);
    if (value !== undefined) full[column.name] = value;
  }
  write.writes.insert(table, { ...full, uid: row.uid });
}

/** The staff column, when the table has it. */
export function staffStamp(table: string, column: "updated_by_staff_uid" | "deleted_by_staff_uid", staffUid: string | null): RowValues {
  return columnsOf.get(table)?.has(column) ? { [column]: staffUid } : {};
}

/** The live row of the shop with that uid, its declared columns only, or null. */
export async function liveRow(tx: StatementDriver, table: string, tenantId: string, uid: string): Promise<Row | null> {
  const row = await tx.get(
    `SELECT ${selectColumns(table)} FROM ${quoteName(table)} WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`,
    [tenantId, uid],
  );
  return row ?? null;
}

/** Queues a new row of the shop, created now by the staff member where the table records who. */
export function queueNew(write: StoreWrite, table: string, context: StoreWriteContext, uid: string, values: RowValues): void {
  queueInsert(write, table, {
    uid,
    tenant_id: context.tenantId,
    ...values,
    ...staffStamp(table, "updated_by_staff_uid", context.staffUid),
    created_at: write.at,
    updated_at: write.at,
  });
}

/** Queues the change of a live row read in this transaction, stamped with who and when; answers the row after it. */
export function queueUpdate(
  write: StoreWrite,
  table: string,
  tenantId: string,
  before: Row,
  set: RowValues,
  staffUid: string | null,
): Row {
  const stamped = { ...set, ...staffStamp(table, "updated_by_staff_uid", staffUid), updated_at: write.at };
  const after = { ...before, ...stamped };
  write.writes.update(table, tenantId, String(before.uid), stamped, after as Record<string, SqlValue>);
  return after;
}

/** Queues the soft delete of a live row read in this transaction. */
export function queueSoftDelete(write: StoreWrite, table: string, tenantId: string, before: Row, staffUid: string | null): void {
  queueUpdate(write, table, tenantId, before, { deleted_at: write.at, ...staffStamp(table, "deleted_by_staff_uid", staffUid) }, staffUid);
}

/** Soft-deletes one live row with its event; false when the shop has no live row with that uid. */
export async function softDeleteRow(driver: StatementDriver, context: StoreWriteContext, table: string, uid: string): Promise<boolean> {
  const write = beginStoreWrite(context);
  return driver.transaction(async (tx) => {
    const row = await liveRow(tx, table, context.tenantId, uid);
    if (row === null) return false;
    queueSoftDelete(write, table, context.tenantId, row, context.staffUid);
    await write.writes.send(tx);
    return true;
  });
}

/** Inserts a new row (no uid given) or changes a live one, with its event; null when the row to change is gone. */
export async function upsertRow(
  driver: StatementDriver,
  context: StoreWriteContext,
  table: string,
  uid: string | null | undefined,
  values: RowValues,
  guard?: (tx: StatementDriver, uid: string) => Promise<boolean>,
): Promise<{ uid: string } | null | "guarded"> {
  const write = beginStoreWrite(context);
  const target = uid || write.newId();
  return driver.transaction(async (tx) => {
    const before = uid ? await liveRow(tx, table, context.tenantId, uid) : null;
    if (uid && before === null) return null;
    if (guard && !(await guard(tx, target))) return "guarded" as const;
    if (before) queueUpdate(write, table, context.tenantId, before, values, context.staffUid);
    else queueNew(write, table, context, target, values);
    await write.writes.send(tx);
    return { uid: target };
  });
}
