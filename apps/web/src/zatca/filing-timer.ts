// Filing while the e-invoicing section is open: one run at once, again a while after each run ends, until
// the section closes. A run asked for while one is going (the timer's or the owner's "file now") joins it
// rather than starting a second one over the same documents and counter.
import type { Scheduler } from "../sync/engine/scheduler";

// The deadline is 24 hours: a minute keeps the countdown and the lists fresh without pressing the cloud.
export const FILING_INTERVAL_MS = 60_000;

export function createFilingTimer<T>(run: () => Promise<T>, timers: Scheduler, intervalMs = FILING_INTERVAL_MS) {
  let running: Promise<T | null> | null = null;
  let handle: unknown = null;
  let started = false;

  const once = (): Promise<T | null> => {
    running ??= run()
      .catch(() => null)
      .finally(() => {
        running = null;
      });
    return running;
  };

  // One pending tick at most, however often the section was closed and opened during a run.
  const next = () => {
    if (!started || handle !== null) return;
    handle = timers.setTimeout(() => {
      handle = null;
      void once().then(next);
    }, intervalMs);
  };

  return {
    start(): void {
      if (started) return;
      started = true;
      void once().then(next);
    },
    stop(): void {
      started = false;
      if (handle !== null) timers.clearTimeout(handle);
      handle = null;
    },
    /** A run now, or the one already going; null when it failed. */
    runNow: once,
  };
}
