// The totals of a period's expenses, all of them and per category, in minor units, from the sums the
// database gave per category. A sum that is not a whole amount (a damaged or out-of-range row) marks that
// category's expenses impaired rather than carrying a wrong figure.
import type { Row } from "../local-db/statement-driver";

export interface ExpenseTotals {
  readonly total: number;
  /** How many expenses the period holds, whatever the list shows of them. */
  readonly count: number;
  /** Category (empty for none) to its total, largest first. */
  readonly byCategory: readonly (readonly [string, number])[];
  /** Expenses whose amount is not a whole number, left out of the totals. */
  readonly impaired: number;
}

export const NO_EXPENSES: ExpenseTotals = { total: 0, count: 0, byCategory: [], impaired: 0 };

const whole = (value: unknown): number | null => (typeof value === "number" && Number.isSafeInteger(value) && value >= 0 ? value : null);

export function expenseTotals(sums: readonly Row[]): ExpenseTotals {
  const byCategory: [string, number][] = [];
  let total = 0;
  let count = 0;
  let impaired = 0;
  for (const row of sums) {
    const rows = whole(row.count) ?? 0;
    const sum = whole(row.sum);
    count += rows;
    if (sum === null || !Number.isSafeInteger(total + sum)) {
      impaired += rows;
      continue;
    }
    impaired += whole(row.impaired) ?? 0;
    byCategory.push([typeof row.category === "string" ? row.category : "", sum]);
    total += sum;
  }
  return { total, count, byCategory: byCategory.sort((a, b) => b[1] - a[1] || a[0].localeCompare(b[0])), impaired };
}
