// The offline sign-in policy and its arithmetic: pure rules over times in milliseconds.
export interface OfflinePolicy {
  enabled: boolean;
  graceHours: number;
  maxFailedAttempts: number;
  lockoutMinutes: number;
}

export const DEFAULT_OFFLINE_POLICY: OfflinePolicy = Object.freeze({
  enabled: true,
  graceHours: 72,
  maxFailedAttempts: 5,
  lockoutMinutes: 5,
});

const MIN_GRACE_HOURS = 1;
const MAX_GRACE_HOURS = 720;
const HOUR_MS = 3_600_000;
const MINUTE_MS = 60_000;
const MIN_KEPT_FAILURES = 10;

const count = (value: unknown, fallback: number): number =>
  typeof value === "number" && Number.isFinite(value) && value >= 0 ? Math.trunc(value) : fallback;

export function normaliseOfflinePolicy(value: unknown): OfflinePolicy {
  const given = typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {};
  const graceHours = count(given.graceHours, DEFAULT_OFFLINE_POLICY.graceHours);
  return {
    enabled: given.enabled !== false,
    graceHours: Math.min(MAX_GRACE_HOURS, Math.max(MIN_GRACE_HOURS, graceHours)),
    maxFailedAttempts: count(given.maxFailedAttempts, DEFAULT_OFFLINE_POLICY.maxFailedAttempts),
    lockoutMinutes: count(given.lockoutMinutes, DEFAULT_OFFLINE_POLICY.lockoutMinutes),
  };
}

/** The policy held in the server's staff sign-in settings, under their own field names. */
export const policyOfSettings = (settings: Record<string, unknown> | null | undefined): OfflinePolicy =>
  normaliseOfflinePolicy({
    enabled: settings?.offlineUnlockEnabled,
    graceHours: settings?.offlineGraceHours,
    maxFailedAttempts: settings?.maxFailedAttempts,
    lockoutMinutes: settings?.lockoutMinutes,
  });

export const lockoutActive = (policy: OfflinePolicy): boolean => policy.maxFailedAttempts > 0 && policy.lockoutMinutes > 0;

/** The stricter of a record's own policy and the device's. */
export function effectivePolicy(own: OfflinePolicy | undefined, device: OfflinePolicy): OfflinePolicy {
  if (!own) return device;
  const base = { enabled: own.enabled && device.enabled, graceHours: Math.min(own.graceHours, device.graceHours) };
  const [ownActive, deviceActive] = [lockoutActive(own), lockoutActive(device)];
  if (ownActive && deviceActive) {
    return {
      ...base,
      maxFailedAttempts: Math.min(own.maxFailedAttempts, device.maxFailedAttempts),
      lockoutMinutes: Math.max(own.lockoutMinutes, device.lockoutMinutes),
    };
  }
  if (ownActive || deviceActive) {
    const active = ownActive ? own : device;
    return { ...base, maxFailedAttempts: active.maxFailedAttempts, lockoutMinutes: active.lockoutMinutes };
  }
  return { ...base, maxFailedAttempts: 0, lockoutMinutes: 0 };
}

const windowMs = (policy: OfflinePolicy) => policy.lockoutMinutes * MINUTE_MS;

export const failuresInWindow = (failures: readonly number[], now: number, policy: OfflinePolicy): number[] =>
  lockoutActive(policy) ? failures.filter((at) => at >= now - windowMs(policy)) : [];

export const isLocked = (failureCount: number, policy: OfflinePolicy): boolean =>
  lockoutActive(policy) && failureCount >= policy.maxFailedAttempts;

export const attemptsRemaining = (failureCount: number, policy: OfflinePolicy): number =>
  lockoutActive(policy) ? Math.max(0, policy.maxFailedAttempts - failureCount) : 0;

/** When sign-in opens again: now while fewer than the maximum failures lie in the window. */
export function unlockTime(failures: readonly number[], now: number, policy: OfflinePolicy): number {
  const recent = failuresInWindow(failures, now, policy).sort((a, b) => b - a);
  if (!lockoutActive(policy) || recent.length < policy.maxFailedAttempts) return now;
  return recent[policy.maxFailedAttempts - 1]! + windowMs(policy);
}

/** Only what the lockout can still need, so a stored list never grows without bound. */
export function pruneFailures(failures: readonly number[], now: number, policy: OfflinePolicy): number[] {
  const since = now - Math.max(policy.lockoutMinutes, 1) * MINUTE_MS;
  const kept = failures.filter((at) => Number.isFinite(at) && at >= since).sort((a, b) => a - b);
  return kept.slice(-Math.max(2 * policy.maxFailedAttempts, MIN_KEPT_FAILURES));
}

export const graceEndsAt = (lastServerContactMs: number, policy: OfflinePolicy): number =>
  lastServerContactMs + policy.graceHours * HOUR_MS;
