// How many events the next push carries, learnt from whole-batch refusals:
// `good` is the largest size that went through, `bad` the smallest refused.

export const PUSH_BATCH = 200;
const HARD_MAX = 500;
export const BAD_FORGOTTEN_AFTER_MS = 3_600_000;

export interface PushLimit {
  good: number | null;
  bad: number | null;
  badAt: number;
}

export const freshPushLimit = (): PushLimit => ({ good: null, bad: null, badAt: 0 });

/** The size of the next batch; a `bad` older than the recovery time (an hour) no longer counts. */
export function nextBatchSize(limit: PushLimit, now: number, max = PUSH_BATCH, recoveryMs = BAD_FORGOTTEN_AFTER_MS): number {
  if (limit.bad !== null && now - limit.badAt >= recoveryMs) limit.bad = null;
  const { good, bad } = limit;
  let size: number;
  if (bad === null) size = max;
  else if (good === null) size = Math.floor(bad / 2);
  else if (bad - good <= 1) size = good;
  else size = good + Math.floor((bad - good) / 2);
  return Math.max(1, Math.min(size, max, HARD_MAX));
}

/**
 * A whole batch of this size was refused. A size not above `good` shows that
 * `good` says nothing about this content, so it is forgotten; otherwise the
 * same size would be offered again without end.
 */
export function noteRefusedSize(limit: PushLimit, size: number, now: number): void {
  limit.bad = limit.bad === null ? size : Math.min(limit.bad, size);
  limit.badAt = now;
  if (limit.good !== null && size <= limit.good) limit.good = null;
}

export function noteAcceptedSize(limit: PushLimit, size: number): void {
  limit.good = limit.good === null ? size : Math.max(limit.good, size);
}
