// Brings a shop database of any earlier build up to the declared schema without
// losing rows: missing columns are added, NOT NULL marks the declaration dropped
// are relaxed by rebuilding the table, and secret columns are emptied. There are
// no numbered migrations; this runs at every prepare, inside its transaction.
import { type ParsedColumn, type ParsedTable, CREATE_TABLE, parseCreateTable } from "./parse-create-table";
import { quoteName } from "./sql-name";
import type { StatementDriver } from "./statement-driver";

export type ReconcileNotice =
  | { kind: "column_added"; table: string; column: string; sql: string }
  | { kind: "not_null_relaxed"; table: string; column: string }
  | { kind: "primary_key_dropped"; table: string; column: string }
  | { kind: "table_rebuilt"; table: string; columns: string[] }
  | { kind: "rebuild_refused"; table: string; reason: string }
  | { kind: "secret_column_erased"; table: string; column: string; rows: number };

export type Notify = (notice: ReconcileNotice) => void;

export interface WithheldColumn {
  readonly table: string;
  readonly column: string;
}

/** A row of PRAGMA table_info. */
export type LiveColumn = {
  name: string;
  type: string;
  notnull: number;
  dflt_value: string | null;
  pk: number;
};

const REBUILD_SUFFIX = "__wn_rebuild";

const tableInfo = (driver: StatementDriver, table: string) =>
  driver.all<LiveColumn>(`PRAGMA table_info(${quoteName(table)})`);

const clause = (...parts: (string | false)[]) => parts.filter(Boolean).join(" ");

/** SQLite matches column names without regard to letter case, and so must every comparison here. */
const folded = (name: string) => name.toLowerCase();

async function countNonNull(driver: StatementDriver, table: string, column: string): Promise<number> {
  const row = await driver.get<{ n: number }>(
    `SELECT COUNT(*) AS n FROM ${quoteName(table)} WHERE ${quoteName(column)} IS NOT NULL`,
  );
  return row?.n ?? 0;
}

async function addColumn(driver: StatementDriver, table: string, column: ParsedColumn, notify: Notify): Promise<void> {
  const hasDefault = column.defaultExpression !== null;
  // Existing rows need a value, so NOT NULL is kept only where a default supplies one.
  const sql = `ALTER TABLE ${quoteName(table)} ADD COLUMN ${clause(
    quoteName(column.name),
    column.type,
    column.notNull && hasDefault && "NOT NULL",
    hasDefault && `DEFAULT ${column.defaultExpression}`,
  )}`;
  if (column.notNull && !hasDefault) notify({ kind: "not_null_relaxed", table, column: column.name });
  if (column.primaryKey) notify({ kind: "primary_key_dropped", table, column: column.name });
  await driver.exec(sql);
  notify({ kind: "column_added", table, column: column.name, sql });
}

/**
 * Rebuilds a table whose live NOT NULL marks exceed its declaration. The rebuild
 * copies only declared columns, so it also clears an undeclared NOT NULL column
 * without a default (every insert would fail) and a NOT NULL secret column (the
 * erase could not empty it, and the open would fail).
 */
export async function relaxNotNull(
  driver: StatementDriver,
  table: ParsedTable,
  liveColumns: LiveColumn[],
  notify: Notify,
  withheld: readonly string[] = [],
): Promise<void> {
  const declared = new Set(table.columns.map((c) => folded(c.name)));
  const secret = new Set(withheld.map(folded));
  const liveNotNull = new Set(liveColumns.filter((l) => l.notnull).map((l) => folded(l.name)));
  const relaxed = table.columns.filter((c) => !c.notNull && liveNotNull.has(folded(c.name))).map((c) => c.name);
  const undeclared = liveColumns.filter((l) => !declared.has(folded(l.name)));
  const stranded = undeclared
    .filter((l) => l.notnull && (l.dflt_value === null || secret.has(folded(l.name))))
    .map((l) => l.name);
  if (relaxed.length === 0 && stranded.length === 0) return;

  const name = table.name;
  if (table.constraints.length > 0) {
    const reason =
      `${quoteName(name)} carries ${table.constraints.length} table-level constraint(s); ` +
      "rebuilding it from parsed columns would drop them";
    notify({ kind: "rebuild_refused", table: name, reason });
    return;
  }

  // Secret values that the rebuild drops are erased by it; count them first to say so.
  const droppedSecrets: { column: string; rows: number }[] = [];
  for (const l of undeclared.filter((l) => secret.has(folded(l.name)))) {
    droppedSecrets.push({ column: l.name, rows: await countNonNull(driver, name, l.name) });
  }

  const temp = quoteName(name + REBUILD_SUFFIX);
  const lines = table.columns.map(
    (c) =>
      `  ${clause(
        quoteName(c.name),
        c.type,
        c.primaryKey && "PRIMARY KEY",
        c.notNull && liveNotNull.has(folded(c.name)) && "NOT NULL",
        c.defaultExpression !== null && `DEFAULT ${c.defaultExpression}`,
      )}`,
  );
  const columns = table.columns.map((c) => quoteName(c.name)).join(", ");
  // A copy left by an interrupted earlier run goes first.
  await driver.exec(`DROP TABLE IF EXISTS ${temp}`);
  await driver.exec(`CREATE TABLE ${temp}\n(\n${lines.join(",\n")}\n)`);
  await driver.exec(`INSERT INTO ${temp} (${columns}) SELECT ${columns} FROM ${quoteName(name)}`);
  await driver.exec(`DROP TABLE ${quoteName(name)}`);
  await driver.exec(`ALTER TABLE ${temp} RENAME TO ${quoteName(name)}`);

  for (const column of relaxed) notify({ kind: "not_null_relaxed", table: name, column });
  notify({ kind: "table_rebuilt", table: name, columns: [...relaxed, ...stranded] });
  for (const { column, rows } of droppedSecrets) {
    if (rows !== 0) notify({ kind: "secret_column_erased", table: name, column, rows });
  }
}

/** Adds the missing declared columns of every table that exists, then relaxes its NOT NULL marks. */
export async function reconcileColumns(
  driver: StatementDriver,
  statements: readonly string[],
  notify: Notify,
  withheld: readonly WithheldColumn[] = [],
): Promise<void> {
  for (const statement of statements) {
    const table = parseCreateTable(statement);
    if (table === undefined) continue;
    let live = await tableInfo(driver, table.name);
    if (live.length === 0) continue;

    const liveNames = new Set(live.map((l) => folded(l.name)));
    const missing = table.columns.filter((c) => !liveNames.has(folded(c.name)));
    for (const column of missing) await addColumn(driver, table.name, column, notify);
    if (missing.length > 0) live = await tableInfo(driver, table.name);

    const withheldHere = withheld.filter((w) => folded(w.table) === folded(table.name)).map((w) => w.column);
    await relaxNotNull(driver, table, live, notify, withheldHere);
  }
}

async function eraseWithheld(driver: StatementDriver, withheld: readonly WithheldColumn[], notify: Notify) {
  for (const { table, column } of withheld) {
    const live = await tableInfo(driver, table);
    if (!live.some((l) => folded(l.name) === folded(column))) continue;
    const rows = await countNonNull(driver, table, column);
    if (rows === 0) continue;
    const name = quoteName(column);
    await driver.run(`UPDATE ${quoteName(table)} SET ${name} = NULL WHERE ${name} IS NOT NULL`);
    notify({ kind: "secret_column_erased", table, column, rows });
  }
}

const UNIQUE_INDEX = /^\s*CREATE\s+UNIQUE\s+INDEX\b/i;
const DUPLICATE_ROWS = /UNIQUE constraint failed/i;

/**
 * A unique index that rows of an earlier build break must not keep the shop
 * from opening: SQLite undoes only the failed statement, the apply goes on,
 * and the index is tried again at the next open.
 */
async function runIndexOrDrop(driver: StatementDriver, statement: string): Promise<void> {
  try {
    await driver.exec(statement);
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    if (!UNIQUE_INDEX.test(statement) || !DUPLICATE_ROWS.test(message)) throw error;
    console.warn(`[wendrilo] replica: rows already stored break a unique index, which is left out until the next open: ${statement} — ${message}`);
  }
}

export interface ApplyOptions {
  /** Columns a device never keeps: emptied on every apply. */
  withheldColumns?: readonly WithheldColumn[];
  /** Sees each notice as it arises. */
  onNotice?: Notify;
}

/**
 * Applies a schema's statements and reconciles the existing tables with it;
 * answers the notices in the order they arose. Any failing statement throws: the
 * caller's transaction then leaves the database as it was.
 */
export async function applySchema(
  driver: StatementDriver,
  statements: readonly string[],
  { withheldColumns = [], onNotice }: ApplyOptions = {},
): Promise<ReconcileNotice[]> {
  const notices: ReconcileNotice[] = [];
  const notify: Notify = (notice) => {
    notices.push(notice);
    onNotice?.(notice);
  };
  const creates = statements.filter((s) => CREATE_TABLE.test(s));
  const others = statements.filter((s) => !CREATE_TABLE.test(s));

  for (const statement of creates) await driver.exec(statement);
  await reconcileColumns(driver, creates, notify, withheldColumns);
  await eraseWithheld(driver, withheldColumns, notify);
  // Indexes come after the reconcile, so those a rebuild dropped come back; then the retired objects go.
  for (const statement of others) await runIndexOrDrop(driver, statement);
  return notices;
}
