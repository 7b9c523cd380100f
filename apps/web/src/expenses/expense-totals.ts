// The totals of a list of expenses: all of them and per category, in minor units.
import type { Row } from "../local-db/statement-driver";

export interface ExpenseTotals {
  readonly total: number;
  /** Category (empty for none) to its total, largest first. */
  readonly byCategory: readonly (readonly [string, number])[];
  /** Rows whose amount is not a whole number, left out of the totals. */
  readonly impaired: number;
}

export function expenseTotals(rows: readonly Row[]): ExpenseTotals {
  const sums = new Map<string, number>();
  let total = 0;
  let impaired = 0;
  for (const row of rows) {
    if (!Number.isSafeInteger(row.amount)) {
      impaired += 1;
      continue;
    }
    const category = typeof row.category === "string" ? row.category : "";
    sums.set(category, (sums.get(category) ?? 0) + (row.amount as number));
    total += row.amount as number;
  }
  return { total, byCategory: [...sums].sort((a, b) => b[1] - a[1] || a[0].localeCompare(b[0])), impaired };
}
