// How a close is judged: the variance of the count, the shop's limit and the approval it needs.
import type { Currency } from "../common/money";

export const BLIND_COUNT_KEY = "shifts.blind_count";
export const VARIANCE_THRESHOLD_KEY = "shifts.variance_threshold_minor";

const DEFAULT_THRESHOLD: Readonly<Record<Currency, number>> = { SAR: 500, EGP: 2000 };

export interface ClosePolicy {
  readonly blindCount: boolean;
  /** The largest variance, in minor units, that needs no reason and no approval. */
  readonly varianceThreshold: number;
}

export type VarianceStatus = "balanced" | "over" | "short";

export interface Variance {
  readonly amount: number;
  readonly absolute: number;
  readonly status: VarianceStatus;
}

export type ApprovalState = "approved" | "pending_approval" | "not_required";

/** The policy from the shop's settings; a value that cannot be read keeps the default. */
export function closePolicyOf(values: ReadonlyMap<string, string>, currency: Currency): ClosePolicy {
  const blind = values.get(BLIND_COUNT_KEY)?.trim().toLowerCase();
  const threshold = values.get(VARIANCE_THRESHOLD_KEY)?.trim();
  const written = threshold !== undefined && /^\d+$/.test(threshold) ? Number(threshold) : NaN;
  return {
    blindCount: blind === "true" || blind === "1",
    varianceThreshold: Number.isSafeInteger(written) ? written : DEFAULT_THRESHOLD[currency],
  };
}

export function varianceOf(counted: number, expected: number): Variance {
  const amount = counted - expected;
  return { amount, absolute: Math.abs(amount), status: amount === 0 ? "balanced" : amount > 0 ? "over" : "short" };
}

export const exceedsThreshold = (variance: Variance, policy: ClosePolicy): boolean =>
  variance.absolute > policy.varianceThreshold;

export interface ApprovalFacts {
  readonly status: "open" | "closed";
  readonly approvedAt: string | null;
  readonly expectedCash: number | null;
  readonly closingCash: number | null;
}

export function approvalState(shift: ApprovalFacts, policy: ClosePolicy): ApprovalState {
  if (shift.status !== "closed") return "not_required";
  if (shift.approvedAt !== null) return "approved";
  if (shift.expectedCash === null || shift.closingCash === null) return "not_required";
  return exceedsThreshold(varianceOf(shift.closingCash, shift.expectedCash), policy) ? "pending_approval" : "not_required";
}
