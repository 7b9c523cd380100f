// What the close form decides from what was typed: the count, the breakdown, what it may show and submit.
import { exceedsThreshold, varianceOf, type ClosePolicy, type Variance } from "../../shifts/close-policy";
import type { CountBreakdown } from "../../shifts/count-breakdown";
import { minorFromText, textOfMinor } from "../sales/payment-model";

export interface PieceDraft {
  /** The note or coin as the cashier types money ("500", "0.50"). */
  readonly denomination: string;
  readonly count: string;
}

export interface CloseDraft {
  readonly countText: string;
  readonly pieces: readonly PieceDraft[];
  /** The form was submitted once: under blind count the variance shows from then on. */
  readonly submitted: boolean;
}

export interface CloseReading {
  readonly counted: number | null;
  readonly showExpected: boolean;
  readonly variance: Variance | null;
  /** The variance, once it may be shown. */
  readonly shownVariance: Variance | null;
  readonly needsReason: boolean;
  /** The pieces in minor units, null when none were typed, "unreadable" when one cannot be read. */
  readonly breakdown: CountBreakdown | null | "unreadable";
  readonly breakdownSum: number | null;
  readonly canSubmit: boolean;
}

/** The count starts as the expected amount, or empty when the shop counts blind. */
export const initialCount = (expected: number, policy: ClosePolicy): string => (policy.blindCount ? "" : textOfMinor(expected));

function readPieces(pieces: readonly PieceDraft[]): CountBreakdown | null | "unreadable" {
  const typed = pieces.filter((p) => p.denomination.trim() !== "" || p.count.trim() !== "");
  if (typed.length === 0) return null;
  const counts: Record<string, number> = {};
  for (const piece of typed) {
    const denomination = minorFromText(piece.denomination);
    const count = /^\s*\d{1,9}\s*$/.test(piece.count) ? Number(piece.count) : null;
    if (denomination === null || denomination <= 0 || count === null) return "unreadable";
    counts[String(denomination)] = (counts[String(denomination)] ?? 0) + count;
  }
  return counts;
}

export function readClose(draft: CloseDraft, expected: number, policy: ClosePolicy, heldCarts: number): CloseReading {
  const counted = minorFromText(draft.countText);
  const variance = counted === null ? null : varianceOf(counted, expected);
  const breakdown = readPieces(draft.pieces);
  const breakdownSum =
    breakdown === null || breakdown === "unreadable"
      ? null
      : Object.entries(breakdown).reduce((sum, [denomination, count]) => sum + Number(denomination) * count, 0);
  return {
    counted,
    showExpected: !policy.blindCount || counted !== null,
    variance,
    shownVariance: !policy.blindCount || draft.submitted ? variance : null,
    needsReason: variance !== null && exceedsThreshold(variance, policy),
    breakdown,
    breakdownSum,
    canSubmit: counted !== null && heldCarts === 0 && breakdown !== "unreadable",
  };
}
