// What starts a cycle besides the engine itself: the network coming and going,
// the page coming back into view, a minute's timer (which notices a machine
// that slept) and a recount of the outbox that spots local writes.
import type { SyncEngine } from "./engine";
import type { Scheduler } from "./scheduler";

export const POLL_MS = 60_000;
export const RECOUNT_MS = 3000;

export interface TriggerEnvironment {
  /** Where "online", "offline" and "visibilitychange" are heard; absent outside a page. */
  events?: Pick<EventTarget, "addEventListener" | "removeEventListener">;
  isHidden?: () => boolean;
  isOnline?: () => boolean;
  now?: () => number;
  scheduler: Scheduler;
}

type Engine = Pick<SyncEngine, "sync" | "getStatus" | "refreshPending">;

/** Installs the triggers; the returned function removes them. */
export function installTriggers(engine: Engine, env: TriggerEnvironment): () => void {
  const now = env.now ?? Date.now;
  const hidden = env.isHidden ?? (() => false);
  const online = env.isOnline ?? (() => true);
  let removed = false;

  const onOnline = () => void engine.sync("online");
  const onOffline = () => void engine.sync("offline");
  const onVisibility = () => {
    if (!hidden()) void engine.sync("visible");
  };
  env.events?.addEventListener("online", onOnline);
  env.events?.addEventListener("offline", onOffline);
  env.events?.addEventListener("visibilitychange", onVisibility);

  let pollTimer: unknown = null;
  const schedulePoll = () => {
    const due = now() + POLL_MS;
    pollTimer = env.scheduler.setTimeout(() => {
      if (removed) return;
      void engine.sync(now() - due > POLL_MS ? "resumed" : "poll");
      schedulePoll();
    }, POLL_MS);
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
