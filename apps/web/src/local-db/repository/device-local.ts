// The device-local tables: settings in "meta" and the outbox of changes not yet pushed.
import { META_SELECT_SQL, META_UPSERT_SQL } from "../replica-ddl.generated";
import type { SqliteDriver } from "../sqlite-driver";
import type { OutboxRow } from "./rows";
import { placeholders, selectColumns } from "./sql";

export async function getMeta(driver: SqliteDriver, key: string): Promise<string | null> {
  const row = await driver.get<{ value: string | null }>(META_SELECT_SQL, [key]);
  return row?.value ?? null;
}

export async function setMeta(driver: SqliteDriver, key: string, value: string | null): Promise<void> {
  await driver.run(META_UPSERT_SQL, [key, value]);
}

export async function listOutbox(driver: SqliteDriver, limit = 500): Promise<OutboxRow[]> {
  return driver.all<OutboxRow>(`SELECT ${selectColumns("outbox")} FROM "outbox" ORDER BY "seq", "uid" LIMIT ?`, [limit]);
}

/** The number of events waiting; 0 when it cannot be read, for it only feeds a badge. */
export async function countOutbox(driver: SqliteDriver): Promise<number> {
  try {
    const row = await driver.get<{ n: unknown }>(`SELECT COUNT(*) AS "n" FROM "outbox"`);
    return typeof row?.n === "number" ? row.n : 0;
  } catch {
    return 0;
  }
}

export async function clearOutbox(driver: SqliteDriver, uids: readonly string[]): Promise<number> {
  if (uids.length === 0) return 0;
  const { changes } = await driver.run(`DELETE FROM "outbox" WHERE "uid" IN (${placeholders(uids.length)})`, uids);
  return changes;
}
