// The scan counter of a stocktake: each scan adds the scanned unit's factor to its line, and an undo takes
// the same amount back.
import { roundQuantity } from "../common/quantity";

export interface ScanStep {
  lineUid: string;
  amount: number;
  /** Whether the line had a count before this scan; undoing down to 0 clears the count when it had none. */
  hadCount: boolean;
}

/** The amount a scan of a unit of this factor adds, or null when the factor cannot be counted. */
export function scanAmount(factor: unknown): number | null {
  if (typeof factor !== "number" || !Number.isFinite(factor)) return null;
  const amount = roundQuantity(factor);
  return amount > 0 ? amount : null;
}

export const countAfterScan = (counted: number | null, amount: number): number => roundQuantity((counted ?? 0) + amount);

/** The count after undoing the step, never below 0; null when it returns to 0 on a line that had no count. */
export function countAfterUndo(counted: number | null, step: ScanStep): number | null {
  const next = Math.max(0, roundQuantity((counted ?? 0) - step.amount));
  return next === 0 && !step.hadCount ? null : next;
}
