// The pause before a failed cycle is tried again: doubling from one second to a
// minute, with half of it jittered so that tills coming back together spread out.

export interface BackoffPolicy {
  baseMs: number;
  maxMs: number;
}

export const DEFAULT_BACKOFF: BackoffPolicy = { baseMs: 1000, maxMs: 60_000 };

/** The delay after `attempt` consecutive failures (1 for the first); `random` lies in [0, 1). */
export function retryDelay(attempt: number, random: number, policy: BackoffPolicy = DEFAULT_BACKOFF): number {
  const d = Math.min(Math.round(policy.baseMs * 2 ** (attempt - 1)), policy.maxMs);
  return Math.round(d / 2 + random * (d / 2));
}
