// The pull cursor: the last cloud version applied, kept in the meta table.
import type { SqliteDriver } from "../local-db/sqlite-driver";

type Statements = Pick<SqliteDriver, "run" | "get">;

const CURSOR_KEY = "sync_cursor";

export async function readCursor(db: Statements): Promise<number | null> {
  const row = await db.get<{ value: unknown }>('SELECT "value" FROM "meta" WHERE "key" = ?', [CURSOR_KEY]);
  const value = row?.value;
  const version = typeof value === "string" && /^\d+$/.test(value) ? Number(value) : value;
  return Number.isSafeInteger(version) && (version as number) >= 0 ? (version as number) : null;
}

export async function writeCursor(tx: Statements, version: number): Promise<void> {
  await tx.run(
    'INSERT INTO "meta" ("key", "value") VALUES (?, ?) ON CONFLICT("key") DO UPDATE SET "value" = excluded."value"',
    [CURSOR_KEY, String(version)],
  );
}

export async function clearCursor(tx: Statements): Promise<void> {
  await tx.run('DELETE FROM "meta" WHERE "key" = ?', [CURSOR_KEY]);
}
