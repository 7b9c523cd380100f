// What every restaurant write shares: one transaction holding its reads and writes with their outbox
// events, the till's branch, and the lookups of tables and orders limited to that branch.
import { branchTest, resolveDeviceBranch } from "../../local-db/repository/branch";
import { WriteList, type RowValues } from "../../local-db/repository/write-list";
import type { Row, StatementDriver } from "../../local-db/statement-driver";
import { newUlid } from "../../common/ulid";
import type { Currency } from "../../common/money";
import { RestaurantError } from "../errors";
import { itemsText, orderTotal, type OrderItems } from "../order-lines";
import { readOrder, readTable, type RestaurantTable, type TableOrder } from "../rows";

export interface RestaurantContext {
  readonly driver: StatementDriver;
  readonly tenantId: string;
  readonly deviceId: string;
  readonly currency: Currency;
  readonly now?: () => Date;
  readonly newId?: () => string;
}

export interface Work {
  readonly tx: StatementDriver;
  readonly tenantId: string;
  readonly branch: string;
  readonly now: string;
  readonly newId: () => string;
  readonly writes: WriteList;
}

export const nowOf = (context: RestaurantContext): string => (context.now ?? (() => new Date()))().toISOString();
export const idMaker = (context: RestaurantContext): (() => string) => context.newId ?? (() => newUlid());

/** Runs fn in one transaction and sends what it gathered; a refusal thrown by fn leaves nothing written. */
export function inTransaction<T>(context: RestaurantContext, fn: (work: Work) => Promise<T>): Promise<T> {
  return context.driver.transaction(async (tx) => {
    const now = nowOf(context);
    const newId = idMaker(context);
    const branch = await resolveDeviceBranch(tx, context.tenantId, context.deviceId);
    const work: Work = { tx, tenantId: context.tenantId, branch, now, newId, writes: new WriteList(newId, now) };
    const answer = await fn(work);
    await work.writes.send(tx);
    return answer;
  });
}

/** A live row of the table in the branch, raw, or undefined. */
export function branchRow(
  tx: StatementDriver,
  tenantId: string,
  branch: string,
  table: "restaurant_tables" | "table_orders",
  uid: string,
): Promise<Row | undefined> {
  const scope = branchTest("r", branch);
  return tx.get(
    `SELECT * FROM "${table}" AS r WHERE r."tenant_id" = ? AND r."uid" = ? AND r."deleted_at" IS NULL AND ${scope.sql}`,
    [tenantId, uid, ...scope.params],
  );
}

export interface Held<T> {
  readonly row: Row;
  readonly value: T;
}

export async function tableOf(work: Work, uid: string): Promise<Held<RestaurantTable>> {
  const row = await branchRow(work.tx, work.tenantId, work.branch, "restaurant_tables", uid);
  if (!row) throw new RestaurantError("UNKNOWN_TABLE");
  return { row, value: readTable(row) };
}

/** The order; it must exist, and be open unless `anyStatus`. */
export async function orderOf(work: Work, uid: string, anyStatus = false): Promise<Held<TableOrder>> {
  const row = await branchRow(work.tx, work.tenantId, work.branch, "table_orders", uid);
  if (!row) throw new RestaurantError("UNKNOWN_ORDER", uid === "" ? null : uid);
  const value = readOrder(row);
  if (!anyStatus && value.status === "closed") throw new RestaurantError("ORDER_NOT_OPEN", uid);
  return { row, value };
}

/** The uid of an open order on the table other than those in `except` (closed by this work already), or null. */
export async function openOrderOn(work: Work, tableUid: string, except: readonly string[] = []): Promise<string | null> {
  const scope = branchTest("o", work.branch);
  const skip = except.length === 0 ? "" : `AND o."uid" NOT IN (${except.map(() => "?").join(", ")}) `;
  const row = await work.tx.get<{ uid: string }>(
    `SELECT o."uid" FROM "table_orders" AS o WHERE o."tenant_id" = ? AND o."table_uid" = ? ${skip}` +
      `AND o."deleted_at" IS NULL AND o."status" <> 'closed' AND ${scope.sql} ORDER BY o."created_at", o."uid" LIMIT 1`,
    [work.tenantId, tableUid, ...except, ...scope.params],
  );
  return row?.uid ?? null;
}

export function updateRow(work: Work, table: string, held: { row: Row }, set: RowValues): void {
  work.writes.update(table, work.tenantId, String(held.row.uid), set, { ...(held.row as RowValues), ...set });
}

/** Writes an order's lines, marks and totals, with any other columns given. */
export function writeOrder(work: Work, held: Held<TableOrder>, items: OrderItems, more: RowValues = {}): void {
  const total = orderTotal(items.lines);
  updateRow(work, "table_orders", held, { items: itemsText(items), subtotal: total, total, ...more, updated_at: work.now });
}

export async function setTableStatus(work: Work, tableUid: string, status: "available" | "occupied"): Promise<void> {
  const row = await branchRow(work.tx, work.tenantId, work.branch, "restaurant_tables", tableUid);
  if (!row || row.status === status) return;
  updateRow(work, "restaurant_tables", { row }, { status, updated_at: work.now });
}

/** The table becomes available unless another order is still open on it. */
export async function freeTableUnlessBusy(work: Work, tableUid: string, closing: readonly string[]): Promise<void> {
  if ((await openOrderOn(work, tableUid, closing)) === null) await setTableStatus(work, tableUid, "available");
}

/** A note joined after an existing one. */
export const joinNote = (existing: string | null, note: string): string => (existing ? `${existing} — ${note}` : note);
