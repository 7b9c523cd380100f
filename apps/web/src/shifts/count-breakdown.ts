// The notes-and-coins count of a drawer: denomination in minor units → number of pieces.

import { parseJsonObject } from "../common/json-object";

export type CountBreakdown = Readonly<Record<string, number>>;

const isCount = (value: unknown): value is number => typeof value === "number" && Number.isSafeInteger(value) && value >= 0;
const isDenomination = (key: string): boolean => /^[1-9]\d*$/.test(key) && Number.isSafeInteger(Number(key));

/** Whether the breakdown holds only whole denominations and counts, adding up to the counted amount. */
export function breakdownMatches(breakdown: CountBreakdown, counted: number): boolean {
  let sum = 0;
  for (const [key, count] of Object.entries(breakdown)) {
    if (!isDenomination(key) || !isCount(count)) return false;
    sum += Number(key) * count;
    if (!Number.isSafeInteger(sum)) return false;
  }
  return sum === counted;
}

/** The stored text read back: null unless it is a plain JSON object of non-negative whole counts. */
export function readBreakdown(text: unknown): CountBreakdown | null {
  const value = parseJsonObject(text);
  if (!value) return null;
  const entries = Object.entries(value);
  return entries.every(([, count]) => isCount(count)) ? Object.fromEntries(entries as [string, number][]) : null;
}
