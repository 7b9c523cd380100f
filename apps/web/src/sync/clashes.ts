// Two tills can give one live key (a barcode, a SKU, a coupon code, a setting's
// key) to two different rows while apart. When a pulled row brings a key that a
// live local row holds, one of the two keeps it by an order every till agrees on,
// and the other gives it up with an outbox event, so every till ends with the same
// rows. A setting kept as branch parts (the roster) takes the other copy's parts
// along. The clash is kept in the shop database until someone dismisses it.
import { newUlid } from "../common/ulid";
import { deleteMeta, writeMeta } from "../local-db/meta";
import { OUTBOX_INSERT_SQL } from "../local-db/replica-ddl.generated";
import { quoteName } from "../local-db/sql-name";
import type { Row, SqlValue, StatementDriver } from "../local-db/statement-driver";
import { isBranchDocumentKey, mergeBranchDocuments } from "./branch-documents";
import { isPlainObject } from "./events";
import type { Holder } from "./page-reads";

type Statements = Pick<StatementDriver, "run" | "all" | "get">;

/** The keys that are unique among a table's live rows. */
export const LIVE_KEYS: Readonly<Record<string, readonly string[]>> = {
  products: ["barcode", "sku", "plu"],
  product_units: ["barcode"],
  coupons: ["code"],
  store_settings: ["key"],
};

export interface KeyClash {
  id: string;
  table: string;
  column: string;
  value: string;
  /** The pulled row, which kept the key. */
  keptUid: string;
  /** The local row, which gave it up. */
  yieldedUid: string;
  at: string;
}

/** A stored clash that can no longer be read; it can still be dismissed. */
export interface UnreadableClash {
  id: string;
  unreadable: true;
}

const CLASH_PREFIX = "sync.clash.";
// "/" follows "." in code order, so every key of the prefix sorts below it.
const CLASH_END = "sync.clash/";

/** How a row gives up a key: what its columns become. */
function yielded(table: string, column: string, row: Row, now: string): Record<string, SqlValue> {
  if (table === "store_settings") return { deleted_at: now, updated_at: now };
  if (table === "coupons") return { code: `${String(row.code)}-${String(row.uid).slice(-4)}`, updated_at: now };
  return { [column]: null, updated_at: now };
}

const createdText = (row: Row): string => (typeof row.created_at === "string" ? row.created_at : "");

/**
 * Whether row a keeps a key that row b holds too: the later created, then the
 * greater uid. Neither ever changes, so every till picks the same row whenever it
 * meets the two, whatever either side edited since.
 */
export function keepsKey(a: Row, b: Row): boolean {
  const at = createdText(a);
  const bt = createdText(b);
  return at !== bt ? at > bt : String(a.uid) > String(b.uid);
}

async function recordChange(tx: Statements, table: string, uid: string, values: Record<string, SqlValue>, now: string) {
  await tx.run(OUTBOX_INSERT_SQL, [newUlid(Date.parse(now) || Date.now()), table, "update", uid, JSON.stringify({ uid, ...values }), now]);
}

async function writeLocalChange(tx: Statements, table: string, uid: string, values: Record<string, SqlValue>, now: string) {
  const columns = Object.keys(values);
  await tx.run(
    `UPDATE ${quoteName(table)} SET ${columns.map((c) => `${quoteName(c)} = ?`).join(", ")} WHERE "uid" = ?`,
    [...columns.map((c) => values[c] ?? null), uid],
  );
  await recordChange(tx, table, uid, values, now);
}

/** The winner's branch parts joined with the loser's, when the row is such a setting and that changes it. */
function joinedParts(table: string, winner: Row, loser: Row): Record<string, SqlValue> {
  if (table !== "store_settings" || !isBranchDocumentKey(winner.key)) return {};
  const value = mergeBranchDocuments(winner.value, loser.value);
  return typeof value === "string" && value !== winner.value ? { value } : {};
}

export interface KeySettlement {
  /** What the pulled row's values become: the keys it gave up, the parts it took. */
  pulled: Record<string, SqlValue>;
  clashes: KeyClash[];
}

/**
 * Settles a pulled row that will be live with the given key values against every
 * other live row of the shop holding one of them (found by the caller, column by
 * column): the row that keeps each key is chosen, every other gives it up (a local
 * row at once, the pulled row through the answer), and each change gets its outbox
 * event. The clashes are recorded.
 */
export async function settleLiveKeys(
  tx: Statements,
  request: { table: string; pulled: Row; holders: readonly Holder[]; now: string },
): Promise<KeySettlement> {
  const { table, holders, now } = request;
  const pulledUid = String(request.pulled.uid);
  const settlement: KeySettlement = { pulled: {}, clashes: [] };
  const pulled = () => ({ ...request.pulled, ...settlement.pulled });
  const record = async (column: string, kept: string, yieldedUid: string) => {
    const clash: KeyClash = { id: newUlid(), table, column, value: String(request.pulled[column]), keptUid: kept, yieldedUid, at: now };
    const { id, ...stored } = clash;
    await writeMeta(tx, CLASH_PREFIX + id, JSON.stringify(stored));
    settlement.clashes.push(clash);
  };
  const changeLocal = async (row: Row, values: Record<string, SqlValue>) => {
    if (Object.keys(values).length > 0) await writeLocalChange(tx, table, String(row.uid), values, now);
  };

  for (const column of new Set(holders.map((h) => h.column))) {
    const rows = holders.filter((h) => h.column === column).map((h) => h.row);
    const winner = rows.reduce((best, row) => (keepsKey(row, best) ? row : best), pulled());
    for (const loser of [pulled(), ...rows]) {
      if (loser === winner || loser.uid === winner.uid) continue;
      const parts = joinedParts(table, winner, loser);
      if (winner.uid === pulledUid) Object.assign(settlement.pulled, parts);
      else await changeLocal(winner, { ...parts, ...(Object.keys(parts).length > 0 ? { updated_at: now } : {}) });
      const gives = yielded(table, column, loser, now);
      if (loser.uid === pulledUid) Object.assign(settlement.pulled, gives);
      else await changeLocal(loser, gives);
      await record(column, String(winner.uid), String(loser.uid));
    }
  }
  if (Object.keys(settlement.pulled).length > 0) await recordChange(tx, table, pulledUid, { ...settlement.pulled, updated_at: now }, now);
  return settlement;
}

function readClash(id: string, text: unknown): KeyClash | UnreadableClash {
  let value: unknown;
  try {
    value = typeof text === "string" ? JSON.parse(text) : null;
  } catch {
    value = null;
  }
  const fields = ["table", "column", "value", "keptUid", "yieldedUid", "at"] as const;
  if (!isPlainObject(value) || !fields.every((f) => typeof value[f] === "string")) return { id, unreadable: true };
  const field = (name: (typeof fields)[number]) => value[name] as string;
  return {
    id,
    table: field("table"),
    column: field("column"),
    value: field("value"),
    keptUid: field("keptUid"),
    yieldedUid: field("yieldedUid"),
    at: field("at"),
  };
}

/** The clashes not dismissed yet, oldest first, for the sync status. */
export async function listClashes(db: Pick<StatementDriver, "all">): Promise<(KeyClash | UnreadableClash)[]> {
  const rows = await db.all<{ key: string; value: unknown }>(
    `SELECT "key", "value" FROM "meta" WHERE "key" >= ? AND "key" < ? ORDER BY "key"`,
    [CLASH_PREFIX, CLASH_END],
  );
  return rows.map((row) => readClash(row.key.slice(CLASH_PREFIX.length), row.value));
}

/** Removes a clash from the status once someone has seen to it. */
export async function dismissClash(db: Pick<StatementDriver, "run">, id: string): Promise<void> {
  await deleteMeta(db, CLASH_PREFIX + id);
}
