// Two tills can give one live key (a barcode, a SKU, a coupon code, a setting's
// key) to two different rows while apart. When a pulled row brings a key that a
// live local row holds, the pulled row is stored and the local row gives up the
// key, with its outbox event, so every till ends with the same rows. The clash is
// kept in the shop database until someone dismisses it.
import { newUlid } from "../common/ulid";
import { deleteMeta, writeMeta } from "../local-db/meta";
import { OUTBOX_INSERT_SQL } from "../local-db/replica-ddl.generated";
import { quoteName } from "../local-db/sql-name";
import type { Row, SqlValue, StatementDriver } from "../local-db/statement-driver";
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

/** How the local row gives up a key: what its columns become. */
function yielded(table: string, column: string, local: Row, now: string): Record<string, SqlValue> {
  if (table === "store_settings") return { deleted_at: now, updated_at: now };
  if (table === "coupons") return { code: `${String(local.code)}-${String(local.uid).slice(-4)}`, updated_at: now };
  return { [column]: null, updated_at: now };
}

async function writeLocalChange(tx: Statements, table: string, uid: string, values: Record<string, SqlValue>, now: string) {
  const columns = Object.keys(values);
  await tx.run(
    `UPDATE ${quoteName(table)} SET ${columns.map((c) => `${quoteName(c)} = ?`).join(", ")} WHERE "uid" = ?`,
    [...columns.map((c) => values[c] ?? null), uid],
  );
  await tx.run(OUTBOX_INSERT_SQL, [newUlid(Date.parse(now) || Date.now()), table, "update", uid, JSON.stringify({ uid, ...values }), now]);
}

/**
 * Makes room for a pulled row that will be live with the given key values: every
 * other live row of the shop holding one of them (found by the caller, column by
 * column) gives it up and the clash is recorded. Answers the clashes.
 */
export async function yieldLiveKeys(
  tx: Statements,
  request: { table: string; rowUid: string; values: Readonly<Record<string, SqlValue>>; holders: readonly Holder[]; now: string },
): Promise<KeyClash[]> {
  const { table, rowUid, values, holders, now } = request;
  const clashes: KeyClash[] = [];
  for (const { column, row: local } of holders) {
    const localUid = String(local.uid);
    await writeLocalChange(tx, table, localUid, yielded(table, column, local, now), now);
    const clash: KeyClash = { id: newUlid(), table, column, value: String(values[column]), keptUid: rowUid, yieldedUid: localUid, at: now };
    const { id, ...stored } = clash;
    await writeMeta(tx, CLASH_PREFIX + id, JSON.stringify(stored));
    clashes.push(clash);
  }
  return clashes;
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
