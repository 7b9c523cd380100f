// Filing while the e-invoicing section is open: one run at once, again a while after each run ends, until
// the section closes. A run asked for while one is going (the timer's or the owner's "file now") joins it
// rather than starting a second one over the same documents and counter.
export const FILING_INTERVAL_MS = 60_000;

export interface TimerPort {
  set(fire: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

export const browserTimers: TimerPort = {
  set: (fire, ms) => globalThis.setTimeout(fire, ms),
  clear: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export function createFilingTimer<T>(run: () => Promise<T>, timers: TimerPort, intervalMs = FILING_INTERVAL_MS) {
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
    handle = timers.set(() => {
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
      if (handle !== null) timers.clear(handle);
      handle = null;
    },
    /** A run now, or the one already going; null when it failed. */
    runNow: once,
  };
}

export type FilingTimer<T> = ReturnType<typeof createFilingTimer<T>>;
