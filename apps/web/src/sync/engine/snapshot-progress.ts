// The stored progress of an unfinished snapshot, so a long first load resumes
// where it stopped instead of starting over.

import { parseJsonObject } from "../../common/json-object";

export interface SnapshotProgress {
  /** The snapshot's `asOf` version. */
  version: number;
  tables: string[];
  tableIndex: number;
  after: string | null;
}

/** The progress in a stored text, or null for anything that is not whole and consistent. */
export function readSnapshotProgressText(text: string | null): SnapshotProgress | null {
  const value = parseJsonObject(text);
  if (!value) return null;
  const { version, tables, tableIndex, after } = value;
  if (typeof version !== "number" || !Number.isFinite(version)) return null;
  if (!Array.isArray(tables) || !tables.every((t): t is string => typeof t === "string")) return null;
  if (!Number.isInteger(tableIndex) || (tableIndex as number) < 0 || (tableIndex as number) >= tables.length) return null;
  if (after !== null && typeof after !== "string") return null;
  return { version, tables, tableIndex: tableIndex as number, after };
}
