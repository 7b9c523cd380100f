// The lock screen's sign-in, outside React: one PIN in, either a signed-in staff member (online or
// offline) or what the PIN pad should show next.
import { ApiHttpError } from "../../cloud/errors";
import type { StaffSignInRecord } from "../../cloud/session/controller";
import type { StaffSignIn } from "../../cloud/schemas";
import type { StatementDriver } from "../../local-db/statement-driver";
import type { Notice } from "./notices";
import type { OfflineLock } from "./offline-lock";
import { completeSecondStep, signInStaff } from "./sign-in-staff";

export interface PadView {
  notice: Notice | null;
  attemptsRemaining: number | null;
  lockedUntilMs: number | null;
}

export type PinSubmitResult =
  /** `remembered` settles once an online sign-in is kept for offline use. */
  | { kind: "signed_in"; offline: boolean; idleMinutes: number; remembered: Promise<void> }
  | { kind: "second_step"; error: unknown }
  /** `pad` holds the attempts left or the lockout the server told of beside its refusal. */
  | { kind: "refused"; error: unknown; pad: PadView | null }
  | { kind: "pad"; view: PadView };

export interface StaffSignInControllerDeps {
  lock: OfflineLock;
  replica: () => StatementDriver | null;
  tenantUid: string;
  deviceUid: string | null;
  login: (body: { staffUid: string; pin: string }) => Promise<StaffSignIn>;
  /** Sends the staff member the code of the second step. */
  requestCode: (body: { staffUid: string }) => Promise<unknown>;
  loginSecondStep: (body: { staffUid: string; code: string }) => Promise<StaffSignIn>;
  /** Makes the staff member the signed-in one. */
  adopt: (record: StaffSignInRecord) => void;
  now?: () => number;
}

const MINUTE_MS = 60_000;
// The largest values the shop's settings allow: a larger answer is held to them.
const MOST_ATTEMPTS = 100;
const MOST_LOCKOUT_MINUTES = 1440;

/** The attempts left or the lockout that the server's refusal of a PIN carries, checked as they enter. */
export function serverPad(error: unknown, now: number): PadView | null {
  if (!(error instanceof ApiHttpError)) return null;
  const whole = (key: string) => {
    const value = error.detail(key);
    return value !== null && Number.isInteger(value) && value >= 0 ? value : null;
  };
  const minutes = whole("retryAfterMinutes");
  if (error.code === "staff_locked_out" && minutes !== null && minutes > 0) {
    return { notice: null, attemptsRemaining: null, lockedUntilMs: now + Math.min(minutes, MOST_LOCKOUT_MINUTES) * MINUTE_MS };
  }
  const left = whole("attemptsRemaining");
  return left === null ? null : { notice: null, attemptsRemaining: Math.min(left, MOST_ATTEMPTS), lockedUntilMs: null };
}

export function createStaffSignInController(deps: StaffSignInControllerDeps) {
  const clock = deps.now ?? Date.now;

  async function lockedUntil(staffUid: string, retryAfterMinutes: number): Promise<number> {
    const replica = deps.replica();
    const status = replica ? await deps.lock.vault(replica, deps.tenantUid)?.status(staffUid).catch(() => null) : null;
    return status?.lockedUntilMs ?? clock() + retryAfterMinutes * MINUTE_MS;
  }

  const signDeps = () => ({ lock: deps.lock, replica: deps.replica(), tenantUid: deps.tenantUid, deviceUid: deps.deviceUid, now: clock });
  const adoptOnline = (answer: StaffSignIn, remembered: Promise<void>): PinSubmitResult => {
    deps.adopt({ uid: answer.staffUid, name: answer.staffName, role: answer.role, sessionUid: answer.session.uid, attestation: answer.attestation });
    return { kind: "signed_in", offline: false, idleMinutes: answer.sessionIdleMinutes, remembered };
  };

  return {
    requestCode: (staffUid: string) => deps.requestCode({ staffUid }),

    /** The code of the second step, with the PIN of the first kept for offline use once it passes. */
    async submitCode(staffUid: string, pin: string, code: string): Promise<PinSubmitResult> {
      const result = await completeSecondStep(signDeps(), { method: "pin", secret: pin }, () => deps.loginSecondStep({ staffUid, code: code.trim() }));
      return result.kind === "online" ? adoptOnline(result.answer, result.remembered) : { kind: "refused", error: result.error, pad: null };
    },

    async submitPin(staffUid: string, pin: string): Promise<PinSubmitResult> {
      const result = await signInStaff(
        signDeps(),
        { method: "pin", staffUid, subject: staffUid, secret: pin, ask: () => deps.login({ staffUid, pin }) },
      );
      switch (result.kind) {
        case "online":
          return adoptOnline(result.answer, result.remembered);
        case "offline": {
          const { staff } = result;
          deps.adopt({ uid: staff.uid, name: staff.name, role: staff.role, sessionUid: staff.sessionUid, attestation: null });
          return { kind: "signed_in", offline: true, idleMinutes: staff.sessionIdleMinutes, remembered: Promise.resolve() };
        }
        case "second_step":
          return { kind: result.kind, error: result.error };
        case "refused":
          return { kind: result.kind, error: result.error, pad: serverPad(result.error, clock()) };
        case "notice": {
          const { outcome, notice } = result;
          return {
            kind: "pad",
            view: {
              notice,
              attemptsRemaining: outcome?.kind === "invalid" ? outcome.attemptsRemaining : null,
              lockedUntilMs: outcome?.kind === "locked_out" ? await lockedUntil(staffUid, outcome.retryAfterMinutes) : null,
            },
          };
        }
      }
    },
  };
}

export type StaffSignInController = ReturnType<typeof createStaffSignInController>;
