// When the rules are checked: after each sale, after each good sync cycle and every hour. One check runs at a
// time; asked for during one, a single further check follows it, so a sale made while checking is not missed.
import { logWarning } from "../common/log";
import type { Scheduler } from "../sync/engine/scheduler";

export const HOURLY_MS = 3_600_000;

export interface RulesRunnerOptions {
  /** One check; answers the alerts it wrote. */
  readonly check: () => Promise<readonly unknown[]>;
  readonly scheduler: Scheduler;
  /** Alerts were written: they wait in the outbox for sync. */
  readonly onAlerts?: (count: number) => void;
}

export function createRulesRunner({ check, scheduler, onAlerts }: RulesRunnerOptions) {
  let running: Promise<void> | null = null;
  let again = false;
  let timer: unknown = null;
  let stopped = false;

  async function once(): Promise<void> {
    try {
      const written = await check();
      if (written.length > 0) onAlerts?.(written.length);
    } catch (error) {
      logWarning("the shop rules could not be checked", error);
    }
  }

  function run(): Promise<void> {
    if (stopped) return Promise.resolve();
    if (running) {
      again = true;
      return running;
    }
    running = (async () => {
      do {
        again = false;
        await once();
      } while (again && !stopped);
      running = null;
    })();
    return running;
  }

  function hourly(): void {
    timer = scheduler.setTimeout(() => {
      void run();
      if (!stopped) hourly();
    }, HOURLY_MS);
  }

  return {
    run,
    /** Checks every hour from now until stopped. */
    start(): void {
      if (timer === null && !stopped) hourly();
    },
    stop(): void {
      stopped = true;
      if (timer !== null) scheduler.clearTimeout(timer);
      timer = null;
    },
  };
}

export type RulesRunner = ReturnType<typeof createRulesRunner>;
