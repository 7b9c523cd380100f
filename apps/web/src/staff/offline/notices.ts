// The notice the cashier sees for an offline outcome: a text key and its values.
import type { VerifyOutcome } from "./offline-lock";

export interface Notice {
  key: string;
  values?: Record<string, number>;
}

/** The PIN length the server asks for when it says a PIN is below the minimum. */
export const PIN_FLOOR_DIGITS = 6;

export function noticeOf(outcome: Exclude<VerifyOutcome, { kind: "ok" }>): Notice {
  switch (outcome.kind) {
    case "invalid":
      return { key: "auth:errors.staff_invalid_credentials", values: { attemptsRemaining: outcome.attemptsRemaining } };
    case "locked_out":
      return { key: "auth:errors.staff_locked_out_window", values: { value: outcome.retryAfterMinutes } };
    case "not_enrolled":
      return { key: "offlineLock:notEnrolled" };
    case "secret_below_floor":
      return { key: "offlineLock:secretBelowFloor", values: { digits: PIN_FLOOR_DIGITS } };
    case "expired":
      return { key: "offlineLock:expired", values: { hours: outcome.graceHours } };
    case "disabled":
      return { key: "offlineLock:disabled" };
    case "revoked":
      return { key: "offlineLock:revoked" };
    case "unavailable":
      return { key: "offlineLock:unavailable" };
    case "timed_out":
      return { key: "offlineLock:timedOut" };
  }
}

export const NOT_IN_BRANCH: Notice = { key: "offlineLock:notInBranch" };

/** The language bundles merge every area into one namespace, so "area:path" is read there as "area.path". */
export const bundleKey = (key: string): string => key.replace(/^([A-Za-z]+):/, "$1.");
