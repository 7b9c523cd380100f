// The pull cursor: the last cloud version applied, kept in the meta table.
import { deleteMeta, readMeta, writeMeta } from "../local-db/meta";
import type { StatementDriver } from "../local-db/statement-driver";

type Statements = Pick<StatementDriver, "run" | "get">;

const CURSOR_KEY = "sync_cursor";

export async function readCursor(db: Statements): Promise<number | null> {
  const value = await readMeta(db, CURSOR_KEY);
  const version = value !== null && /^\d+$/.test(value) ? Number(value) : null;
  return version !== null && Number.isSafeInteger(version) ? version : null;
}

export async function writeCursor(tx: Statements, version: number): Promise<void> {
  await writeMeta(tx, CURSOR_KEY, String(version));
}

export async function clearCursor(tx: Statements): Promise<void> {
  await deleteMeta(tx, CURSOR_KEY);
}
