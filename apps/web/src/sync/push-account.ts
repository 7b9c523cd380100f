// What a push answer settles of the batch it answers. The events it rejects
// and those it names as duplicates are settled; the rest only when "applied"
// counts exactly them: a count short of them cannot say which it covers, so
// they stay to be sent again (the cloud knows a repeat by its event id).
import type { PushAnswer } from "./answers";
import type { PushEvent, Rejection } from "./events";

export interface PushAccount {
  /** Event ids to clear from the outbox: accepted or rejected. */
  settled: string[];
  rejected: (Rejection & { eventId: string })[];
}

export function accountForPush(batch: readonly PushEvent[], answer: PushAnswer): PushAccount {
  const inBatch = new Set(batch.map((e) => e.eventId));
  const rejected = new Map<string, Rejection & { eventId: string }>();
  for (const r of answer.rejected) {
    if (r.eventId !== null && inBatch.has(r.eventId) && !rejected.has(r.eventId)) rejected.set(r.eventId, { ...r, eventId: r.eventId });
  }
  const duplicates = new Set(answer.duplicates);
  const named = batch.filter((e) => rejected.has(e.eventId) || duplicates.has(e.eventId)).map((e) => e.eventId);
  const rest = batch.filter((e) => !rejected.has(e.eventId) && !duplicates.has(e.eventId)).map((e) => e.eventId);
  return { settled: answer.applied === rest.length ? [...named, ...rest] : named, rejected: [...rejected.values()] };
}
