// How far this till is from the 24-hour filing deadline: what is waiting, since when, and how urgent.
import type { StatementDriver } from "../local-db/statement-driver";
import { UNFILED_RETURNS } from "./credit-notes";
import { ISSUED_SQL } from "./sale-request";

export type Severity = "clear" | "pending" | "due_soon" | "overdue";

export interface ComplianceStatus {
  readonly unreported: { count: number; oldestAt: string | null };
  readonly unstamped: { count: number; oldestAt: string | null };
  readonly unfiledCreditNotes: { count: number; oldestAt: string | null };
  readonly pendingCount: number;
  readonly oldestPendingAt: string | null;
  readonly hoursRemaining: number | null;
  readonly severity: Severity;
}

const DEADLINE_HOURS = 24;
const WARNING_HOURS = 4;

/** The severity of the oldest waiting document's age. */
export function deadlineOf(oldestPendingAt: string | null, now: Date): { hoursRemaining: number | null; severity: Severity } {
  if (oldestPendingAt === null) return { hoursRemaining: null, severity: "clear" };
  const ageHours = (now.getTime() - new Date(oldestPendingAt).getTime()) / 3600_000;
  const hoursRemaining = DEADLINE_HOURS - ageHours;
  return { hoursRemaining, severity: hoursRemaining <= 0 ? "overdue" : hoursRemaining <= WARNING_HOURS ? "due_soon" : "pending" };
}

async function waiting(db: StatementDriver, sql: string, params: readonly string[]): Promise<{ count: number; oldestAt: string | null }> {
  const row = await db.get<{ n: unknown; oldest: unknown }>(sql, params);
  return { count: typeof row?.n === "number" ? row.n : 0, oldestAt: typeof row?.oldest === "string" ? row.oldest : null };
}

export async function getComplianceStatus(db: StatementDriver, scope: { tenantId: string; deviceId: string; egsUnitUid: string }, now = new Date()): Promise<ComplianceStatus> {
  const { tenantId, deviceId, egsUnitUid } = scope;
  const live = `"tenant_id" = ? AND "status" IN ${ISSUED_SQL} AND "deleted_at" IS NULL`;
  const unreported = await waiting(
    db,
    `SELECT COUNT(*) AS "n", MIN("sold_at") AS "oldest" FROM "invoices" WHERE ${live} AND "zatca_egs_unit_uid" IN (?, ?) AND ("zatca_status" IS NULL OR "zatca_status" NOT IN ('reported', 'cleared'))`,
    // A sale's till QR places it in this device's own chain until the unit files it: it waits all the same.
    [tenantId, egsUnitUid, deviceId],
  );
  const unstamped = await waiting(db, `SELECT COUNT(*) AS "n", MIN("sold_at") AS "oldest" FROM "invoices" WHERE ${live} AND "device_uid" = ? AND "zatca_egs_unit_uid" IS NULL`, [tenantId, deviceId]);
  const unfiledCreditNotes = await waiting(db, `SELECT COUNT(*) AS "n", MIN("r"."created_at") AS "oldest" ${UNFILED_RETURNS}`, [tenantId]);
  const oldest = [unreported.oldestAt, unstamped.oldestAt, unfiledCreditNotes.oldestAt].filter((t): t is string => t !== null).sort()[0] ?? null;
  return {
    unreported,
    unstamped,
    unfiledCreditNotes,
    pendingCount: unreported.count + unstamped.count + unfiledCreditNotes.count,
    oldestPendingAt: oldest,
    ...deadlineOf(oldest, now),
  };
}
