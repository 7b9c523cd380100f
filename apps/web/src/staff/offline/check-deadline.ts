// How long an offline check may take before its turn ends: the device's pepper comes from the host, and a
// call that never answers must not hold every later sign-in of the page behind it.
import type { Scheduler } from "../../sync/engine/scheduler";

/** Deriving and comparing takes well under a second on a till; a check still running after this is stuck. */
export const CHECK_DEADLINE_MS = 8_000;

export class CheckTimedOutError extends Error {
  constructor() {
    super(`the offline sign-in check did not finish within ${CHECK_DEADLINE_MS / 1000} seconds`);
    this.name = "CheckTimedOutError";
  }
}

/** The work's own outcome, or CheckTimedOutError once the deadline passes first; the work itself is left to end unheard. */
export function withinCheckDeadline<T>(work: Promise<T>, timers: Scheduler): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = timers.setTimeout(() => reject(new CheckTimedOutError()), CHECK_DEADLINE_MS);
    work.then(
      (value) => {
        timers.clearTimeout(timer);
        resolve(value);
      },
      (error: unknown) => {
        timers.clearTimeout(timer);
        reject(error);
      },
    );
  });
}
