// Wrong staff PINs as the shop's sign-in settings judge them: after maxFailedAttempts wrong PINs within
// lockoutMinutes, the staff member is locked out until the oldest of those failures leaves the window.
// Either setting at 0 turns the lockout off. The failures live in memory, per shop and staff member.
import type { Tenant } from "./world.js";

const MINUTE_MS = 60_000;

export interface LockoutPolicy {
  readonly maxFailedAttempts: number;
  readonly lockoutMinutes: number;
}

export type PinVerdict =
  | { readonly kind: "open"; readonly attemptsRemaining: number | null }
  | { readonly kind: "locked"; readonly retryAtMs: number };

const failuresOf = new WeakMap<Tenant, Map<string, number[]>>();

const active = (policy: LockoutPolicy) => policy.maxFailedAttempts > 0 && policy.lockoutMinutes > 0;

// A failure leaves the window exactly lockoutMinutes after it, the moment the lock it made opens.
function recent(tenant: Tenant, subject: string, policy: LockoutPolicy, now: number): number[] {
  const window = policy.lockoutMinutes * MINUTE_MS;
  return (failuresOf.get(tenant)?.get(subject) ?? []).filter((at) => at > now - window && at <= now);
}

function verdict(times: readonly number[], policy: LockoutPolicy): PinVerdict {
  if (!active(policy)) return { kind: "open", attemptsRemaining: null };
  if (times.length < policy.maxFailedAttempts) return { kind: "open", attemptsRemaining: policy.maxFailedAttempts - times.length };
  // Unlocks when the max-th most recent failure is older than the window.
  const sorted = [...times].sort((a, b) => b - a);
  return { kind: "locked", retryAtMs: sorted[policy.maxFailedAttempts - 1]! + policy.lockoutMinutes * MINUTE_MS };
}

/** Whether this subject may try a PIN now. */
export function pinVerdict(tenant: Tenant, subject: string, policy: LockoutPolicy, now: number): PinVerdict {
  return verdict(recent(tenant, subject, policy, now), policy);
}

/** Counts a wrong PIN and answers the verdict after it. Only the failures still in the window are kept. */
export function noteWrongPin(tenant: Tenant, subject: string, policy: LockoutPolicy, now: number): PinVerdict {
  if (!active(policy)) return { kind: "open", attemptsRemaining: null };
  const times = [...recent(tenant, subject, policy, now), now].slice(-policy.maxFailedAttempts);
  const shop = failuresOf.get(tenant) ?? new Map<string, number[]>();
  shop.set(subject, times);
  failuresOf.set(tenant, shop);
  return verdict(times, policy);
}

/** A right PIN starts the count again. */
export function clearWrongPins(tenant: Tenant, subject: string): void {
  failuresOf.get(tenant)?.delete(subject);
}
