// Old staff sign-in attempts are swept, keeping at least 30 days and always
// as long as the lockout looks back.
import type { StatementDriver } from "../../local-db/statement-driver";

const DAY_MS = 86_400_000;
export const WINDOW_FLOOR_DAYS = 30;
const WINDOW_CEILING_DAYS = 3650;

/** The days kept for a lockout of this many minutes. */
export function sweepWindowDays(lockoutMinutes: number): number {
  const lockoutDays = Math.ceil(Math.max(0, lockoutMinutes) / 1440);
  return Math.min(Math.max(WINDOW_FLOOR_DAYS, lockoutDays), WINDOW_CEILING_DAYS);
}

export interface SweepOutcome {
  window: number;
  cutoff: string;
  rows: number;
}

export async function sweepSignInAttempts(
  db: StatementDriver,
  tenantId: string,
  lockoutMinutes: number,
  now: number,
  apply: boolean,
): Promise<SweepOutcome> {
  const window = Number.isFinite(lockoutMinutes) ? sweepWindowDays(lockoutMinutes) : Number.NaN;
  if (!(window >= WINDOW_FLOOR_DAYS)) {
    throw new Error(`staff_login_attempts sweep window ${window} is below the floor ${WINDOW_FLOOR_DAYS}`);
  }
  if (!Number.isFinite(now) || Number.isNaN(new Date(now - window * DAY_MS).getTime())) {
    throw new Error("staff_login_attempts sweep refused: the clock is not valid");
  }
  const cutoff = new Date(now - window * DAY_MS).toISOString();
  const where = `"tenant_id" = ? AND "created_at" < ?`;
  if (!apply) {
    const row = await db.get<{ n: number }>(`SELECT COUNT(*) AS "n" FROM "staff_login_attempts" WHERE ${where}`, [tenantId, cutoff]);
    return { window, cutoff, rows: Number(row?.n ?? 0) };
  }
  const { changes } = await db.transaction((tx) => tx.run(`DELETE FROM "staff_login_attempts" WHERE ${where}`, [tenantId, cutoff]));
  return { window, cutoff, rows: changes };
}
