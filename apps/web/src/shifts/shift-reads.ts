// Reading shifts: this till's open ones, one by uid, the history and the closes awaiting approval.
import { COUNT_ALL, counted } from "../local-db/repository/counted";
import { selectColumns } from "../local-db/repository/sql";
import type { StatementDriver } from "../local-db/statement-driver";
import { approvalState, type ClosePolicy } from "./close-policy";
import { readShiftRow, readShiftRows, type ShiftView } from "./shift-view";

const COLUMNS = selectColumns("shifts");
const OPEN_HERE = `"tenant_id" = ? AND "status" = 'open' AND "deleted_at" IS NULL AND ("device_uid" = ? OR "device_uid" IS NULL)`;

/** This till's open shifts, oldest first. */
export async function openShiftsOf(db: StatementDriver, tenantId: string, deviceId: string): Promise<ShiftView[]> {
  return readShiftRows(
    await db.all(`SELECT ${COLUMNS} FROM "shifts" WHERE ${OPEN_HERE} ORDER BY "opened_at", "uid"`, [tenantId, deviceId]),
  );
}

/** The newest open shift of this till, or null. */
export async function currentShiftOf(db: StatementDriver, tenantId: string, deviceId: string): Promise<ShiftView | null> {
  const row = await db.get(`SELECT ${COLUMNS} FROM "shifts" WHERE ${OPEN_HERE} ORDER BY "opened_at" DESC, "uid" DESC LIMIT 1`, [
    tenantId,
    deviceId,
  ]);
  return row ? readShiftRow(row) : null;
}

export async function shiftByUidOf(db: StatementDriver, tenantId: string, uid: string): Promise<ShiftView | null> {
  const row = await db.get(`SELECT ${COLUMNS} FROM "shifts" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`, [
    tenantId,
    uid,
  ]);
  return row ? readShiftRow(row) : null;
}

export interface HistoryQuery {
  readonly limit: number;
  readonly from?: string | null;
  readonly toExclusive?: string | null;
  /** Only the shifts this staff member opened. */
  readonly ownerUid?: string | null;
}

/** The query's shifts newest first: the first `limit`, and how many there are. */
export async function shiftRows(db: StatementDriver, tenantId: string, query: HistoryQuery): Promise<{ shifts: ShiftView[]; total: number }> {
  const limit = Number.isSafeInteger(query.limit) && query.limit > 0 ? Math.min(query.limit, 1000) : 30;
  const from = query.from ?? null;
  const to = query.toExclusive ?? null;
  const owner = query.ownerUid ?? null;
  const found = counted(
    await db.all(
      `SELECT ${COLUMNS}, ${COUNT_ALL} FROM "shifts" WHERE "tenant_id" = ? AND "deleted_at" IS NULL ` +
        `AND (? IS NULL OR "opened_at" >= ?) AND (? IS NULL OR "opened_at" < ?) AND (? IS NULL OR "staff_uid" = ?) ` +
        `ORDER BY "opened_at" DESC, "uid" DESC LIMIT ?`,
      [tenantId, from, from, to, to, owner, owner, limit],
    ),
  );
  return { shifts: readShiftRows(found.rows), total: found.total };
}

/** The shop's closed shifts whose difference waits for a manager's approval, newest first. */
export async function pendingApprovalShifts(db: StatementDriver, tenantId: string, policy: ClosePolicy): Promise<ShiftView[]> {
  const closed = readShiftRows(
    await db.all(
      `SELECT ${COLUMNS} FROM "shifts" WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "status" IS NOT 'open' ` +
        `AND "approved_at" IS NULL AND "expected_cash" IS NOT NULL AND "closing_cash" IS NOT NULL ` +
        `AND ABS("closing_cash" - "expected_cash") > ? ORDER BY "closed_at" DESC, "uid" DESC`,
      [tenantId, policy.varianceThreshold],
    ),
  );
  return closed.filter((shift) => approvalState(shift, policy) === "pending_approval");
}

/** The names of staff members by uid, for the report and the lists; uids without a row are left out. */
export async function staffNames(db: StatementDriver, tenantId: string): Promise<Map<string, string>> {
  const rows = await db.all(`SELECT "uid", "name" FROM "staff_users" WHERE "tenant_id" = ?`, [tenantId]);
  const names = new Map<string, string>();
  for (const row of rows) if (typeof row.uid === "string" && typeof row.name === "string") names.set(row.uid, row.name);
  return names;
}
