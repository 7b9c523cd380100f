// SQL pieces shared by the repository's reads.
import { replicaTables } from "../schema/tables";
import { quoteName } from "../sql-name";

const selections = new Map<string, string>();

/**
 * The declared columns of a table in declaration order. With an alias each is
 * qualified and named by itself: the desktop answers rows keyed by name, and a
 * name that two joined tables share would keep only its last value.
 */
export function selectColumns(table: string, alias?: string): string {
  const key = `${table} ${alias ?? ""}`;
  let selection = selections.get(key);
  if (selection === undefined) {
    const declared = replicaTables.find((t) => t.name === table);
    if (!declared) throw new Error(`no declared table ${table}`);
    const names = declared.columns.map(({ name }) => name);
    selection = alias ? qualifiedColumns(alias, names) : names.map(quoteName).join(", ");
    selections.set(key, selection);
  }
  return selection;
}

/** The columns, each qualified by the alias and named by itself (see selectColumns). */
export const qualifiedColumns = (alias: string, names: readonly string[]): string =>
  names.map((name) => `${quoteName(alias)}.${quoteName(name)} AS ${quoteName(name)}`).join(", ");

/** "?, ?, ?" for an IN list of count values. */
export const placeholders = (count: number): string => Array.from({ length: count }, () => "?").join(", ");

/** "VALUES (?), (?)" for a one-column table of count values. */
export const valuesList = (count: number): string => `VALUES ${Array.from({ length: count }, () => "(?)").join(", ")}`;
