// The outbox of local changes not yet pushed.
import type { StatementDriver } from "../statement-driver";
import type { OutboxRow } from "./rows";
import { placeholders, selectColumns } from "./sql";

export async function listOutbox(driver: StatementDriver, limit = 500): Promise<OutboxRow[]> {
  return driver.all<OutboxRow>(`SELECT ${selectColumns("outbox")} FROM "outbox" ORDER BY "seq", "uid" LIMIT ?`, [limit]);
}

/** The number of events waiting; 0 when it cannot be read, for it only feeds a badge. */
export async function countOutbox(driver: StatementDriver): Promise<number> {
  try {
    const row = await driver.get<{ n: unknown }>(`SELECT COUNT(*) AS "n" FROM "outbox"`);
    return typeof row?.n === "number" ? row.n : 0;
  } catch {
    return 0;
  }
}

export async function clearOutbox(driver: StatementDriver, uids: readonly string[]): Promise<number> {
  if (uids.length === 0) return 0;
  const { changes } = await driver.run(`DELETE FROM "outbox" WHERE "uid" IN (${placeholders(uids.length)})`, uids);
  return changes;
}
