// What starts a cycle besides the engine itself: the network coming and going,
// the page coming back into view, a poll (which also notices a machine that
// slept) and a recount of the outbox that spots local writes.
import type { SyncEngine } from "./engine";
import type { Scheduler } from "./scheduler";
import type { SyncStatus } from "./status";

/** The poll while the cloud's notices arrive, or while cycles fail (the engine then retries on its own backoff). */
export const POLL_MS = 60_000;
/** The poll while no notices arrive but cycles go through, as through the LAN hub in an outage: the other
 * tills' sales come no later than this. */
export const QUIET_POLL_MS = 15_000;
export const RECOUNT_MS = 3000;

export interface TriggerEnvironment {
  /** Where "online", "offline" and "visibilitychange" are heard; absent outside a page. */
  events?: Pick<EventTarget, "addEventListener" | "removeEventListener">;
  isHidden?: () => boolean;
  isOnline?: () => boolean;
  /** Whether the cloud's notices can arrive (its socket is connected); none can when absent. */
  hearsNotices?: () => boolean;
  now?: () => number;
  scheduler: Scheduler;
}

type Engine = Pick<SyncEngine, "sync" | "getStatus" | "refreshPending">;

/** Installs the triggers; the returned function removes them. */
export function installTriggers(engine: Engine, env: TriggerEnvironment): () => void {
  const now = env.now ?? Date.now;
  const hidden = env.isHidden ?? (() => false);
  const online = env.isOnline ?? (() => true);
  const hearsNotices = env.hearsNotices ?? (() => false);
  let removed = false;

  const onOnline = () => void engine.sync("online");
  const onOffline = () => void engine.sync("offline");
  const onVisibility = () => {
    if (!hidden()) void engine.sync("visible");
  };
  env.events?.addEventListener("online", onOnline);
  env.events?.addEventListener("offline", onOffline);
  env.events?.addEventListener("visibilitychange", onVisibility);

  // The timer ticks at the quiet pace; a tick that comes far too late means the machine slept.
  let pollTimer: unknown = null;
  let polledAt = now();
  const schedulePoll = () => {
    const due = now() + QUIET_POLL_MS;
    pollTimer = env.scheduler.setTimeout(() => {
      if (removed) return;
      const resumed = now() - due > POLL_MS;
      const quiet = !hearsNotices() && goesThrough(engine.getStatus());
      if (resumed || quiet || now() - polledAt >= POLL_MS) {
        polledAt = now();
        void engine.sync(resumed ? "resumed" : "poll");
      }
      schedulePoll();
    }, QUIET_POLL_MS);
  };
  schedulePoll();

  let recountTimer: unknown = null;
  const scheduleRecount = () => {
    recountTimer = env.scheduler.setTimeout(() => {
      if (removed) return;
      void recount().finally(() => {
        if (!removed) scheduleRecount();
      });
    }, RECOUNT_MS);
  };
  const recount = async () => {
    if (hidden()) return;
    const before = engine.getStatus().pending;
    await engine.refreshPending();
    const status = engine.getStatus();
    const retryWaiting = status.nextRetryAt !== null && status.nextRetryAt > now();
    if (status.pending > before && online() && status.phase !== "blocked" && !retryWaiting) void engine.sync("local");
  };
  scheduleRecount();

  return () => {
    removed = true;
    env.events?.removeEventListener("online", onOnline);
    env.events?.removeEventListener("offline", onOffline);
    env.events?.removeEventListener("visibilitychange", onVisibility);
    env.scheduler.clearTimeout(pollTimer);
    env.scheduler.clearTimeout(recountTimer);
  };
}

/** The last cycle went through and no other is waiting to be retried. */
function goesThrough(status: SyncStatus): boolean {
  return status.phase === "idle" && status.lastError === null && status.lastSyncedAt !== null;
}
