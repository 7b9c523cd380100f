// A list read a page at a time still says how many rows the whole list holds: the count rides on each row
// of the same read (a window over every matching row, taken before LIMIT), so no second query repeats the
// list's conditions.
import type { Row } from "../statement-driver";

/** Add to a list's SELECT columns. */
export const COUNT_ALL = `COUNT(*) OVER () AS "list_total"`;

export interface Counted {
  readonly rows: Row[];
  /** How many rows the whole list holds, however many were read. */
  readonly total: number;
}

export function counted(rows: readonly Row[]): Counted {
  const given = rows[0]?.list_total;
  const total = typeof given === "number" && Number.isSafeInteger(given) && given >= rows.length ? given : rows.length;
  return { rows: rows.map(({ list_total: _, ...row }) => row), total };
}
