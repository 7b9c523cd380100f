// The device-local key-value table of a shop database. Its statements live here rather than in
// the generated schema module, so the offline lock reads it without loading the whole schema.
import type { StatementDriver } from "./statement-driver";

export const META_UPSERT_SQL = `INSERT INTO "meta" ("key", "value") VALUES (?, ?) ON CONFLICT("key") DO UPDATE SET "value" = excluded."value"`;
const META_SELECT_SQL = `SELECT "value" FROM "meta" WHERE "key" = ?`;

export async function readMeta(driver: Pick<StatementDriver, "get">, key: string): Promise<string | null> {
  const row = await driver.get<{ value: string | null }>(META_SELECT_SQL, [key]);
  return row?.value ?? null;
}

export async function writeMeta(driver: Pick<StatementDriver, "run">, key: string, value: string): Promise<void> {
  await driver.run(META_UPSERT_SQL, [key, value]);
}

export async function deleteMeta(driver: Pick<StatementDriver, "run">, key: string): Promise<void> {
  await driver.run(`DELETE FROM "meta" WHERE "key" = ?`, [key]);
}

/** Writes the value, or removes the key when there is none. */
export async function putMeta(driver: Pick<StatementDriver, "run">, key: string, value: string | null): Promise<void> {
  if (value === null) await deleteMeta(driver, key);
  else await writeMeta(driver, key, value);
}

/** Reads a key of a file that may predate the meta table; such a file has no value yet. */
export async function readMetaIfPresent(driver: StatementDriver, key: string): Promise<string | null> {
  const table = await driver.get(`SELECT 1 AS "present" FROM "sqlite_master" WHERE "type" = 'table' AND "name" = 'meta'`);
  return table ? readMeta(driver, key) : null;
}
