// Update events carry only the columns that changed, so an update for a row this
// till does not hold cannot make the row. It is kept in the shop database, its
// columns merged with any later update of the same row, until the row arrives in
// a later page or snapshot and the update is applied over it.
import { deleteMeta, readMeta, writeMeta } from "../local-db/meta";
import type { StatementDriver } from "../local-db/statement-driver";
import { isPlainObject, type Payload } from "./events";

type Statements = Pick<StatementDriver, "run" | "all" | "get">;

export interface UnheldUpdate {
  tableName: string;
  rowUid: string;
  /** The changed columns of every kept update of the row, later ones over earlier ones. */
  payload: Payload;
  /** When the first update of the row was kept. */
  keptAt: string;
}

const UNHELD_PREFIX = "sync.unheld.";
// "/" follows "." in code order, so every key of the prefix sorts below it.
const UNHELD_END = "sync.unheld/";

/** The meta key of a row's kept update; table names hold no "/", so the first one ends the name. */
export const unheldKey = (tableName: string, rowUid: string): string => `${UNHELD_PREFIX}${tableName}/${rowUid}`;

function readUpdate(text: string | null): UnheldUpdate | null {
  let value: unknown;
  try {
    value = text === null ? null : JSON.parse(text);
  } catch {
    return null;
  }
  if (!isPlainObject(value) || !isPlainObject(value.payload)) return null;
  const { tableName, rowUid, keptAt } = value;
  if (typeof tableName !== "string" || typeof rowUid !== "string" || typeof keptAt !== "string") return null;
  return { tableName, rowUid, payload: value.payload, keptAt };
}

/** The keys of every kept update, read once per page so that each event needs no look-up of its own. */
export async function readUnheldKeys(tx: Pick<StatementDriver, "all">): Promise<Set<string>> {
  const rows = await tx.all<{ key: string }>(`SELECT "key" FROM "meta" WHERE "key" >= ? AND "key" < ?`, [UNHELD_PREFIX, UNHELD_END]);
  return new Set(rows.map((row) => row.key));
}

/** Keeps an update for a row not held, over what was kept for it before. */
export async function keepUnheldUpdate(
  tx: Statements,
  event: { tableName: string; rowUid: string; payload: Payload },
  now: string,
): Promise<void> {
  const key = unheldKey(event.tableName, event.rowUid);
  const earlier = readUpdate(await readMeta(tx, key));
  const kept: UnheldUpdate = {
    tableName: event.tableName,
    rowUid: event.rowUid,
    payload: { ...earlier?.payload, ...event.payload },
    keptAt: earlier?.keptAt ?? now,
  };
  await writeMeta(tx, key, JSON.stringify(kept));
}

/** Removes and answers the update kept for a row; null when none was, or it can no longer be read. */
export async function takeUnheldUpdate(tx: Statements, tableName: string, rowUid: string): Promise<UnheldUpdate | null> {
  const key = unheldKey(tableName, rowUid);
  const kept = readUpdate(await readMeta(tx, key));
  await deleteMeta(tx, key);
  return kept;
}

/** Forgets the update kept for a row that was deleted. */
export const dropUnheldUpdate = (tx: Statements, tableName: string, rowUid: string): Promise<void> =>
  deleteMeta(tx, unheldKey(tableName, rowUid));

/**
 * The rows whose updates are still kept. Called after a snapshot has been
 * applied, these are the rows the snapshot did not bring: the sync status lists them.
 */
export async function listUnheldUpdates(db: Pick<StatementDriver, "all">): Promise<UnheldUpdate[]> {
  const rows = await db.all<{ key: string; value: string | null }>(
    `SELECT "key", "value" FROM "meta" WHERE "key" >= ? AND "key" < ? ORDER BY "key"`,
    [UNHELD_PREFIX, UNHELD_END],
  );
  return rows.map((row) => {
    const kept = readUpdate(row.value);
    if (kept) return kept;
    // Unreadable, it is still shown, under the row it was kept for.
    const [tableName = "", rowUid = ""] = splitKey(row.key);
    return { tableName, rowUid, payload: {}, keptAt: "" };
  });
}

function splitKey(key: string): [string, string] {
  const rest = key.slice(UNHELD_PREFIX.length);
  const slash = rest.indexOf("/");
  return slash < 0 ? [rest, ""] : [rest.slice(0, slash), rest.slice(slash + 1)];
}
