// One staff sign-in at the till: the server first; when it cannot be reached, the offline verifier.
import { logWarning } from "../../common/log";
import { newUlid } from "../../common/ulid";
import { ApiHttpError, ApiNetworkError } from "../../cloud/errors";
import type { StaffSignIn } from "../../cloud/schemas";
import type { StatementDriver } from "../../local-db/statement-driver";
import { mayWorkOnThisBranch } from "./branch-check";
import { journalAttempt, writeOfflineSession, writeQueuedSessions } from "./journal";
import { NOT_IN_BRANCH, noticeOf, type Notice } from "./notices";
import { attemptIdentifier, type OfflineLock, type OfflineSession, type RevocationFacts, type VerifyOutcome } from "./offline-lock";

export interface SignInStaffDeps {
  lock: OfflineLock;
  replica: StatementDriver | null;
  tenantUid: string;
  deviceUid: string | null;
  now?: () => number;
}

export interface SignInStaffRequest {
  method: string;
  staffUid: string | null;
  /** Who is signing in as the cashier gave it: the staff uid for a PIN, the login name for a password. */
  subject: string;
  secret: string;
  /** The server's sign-in call. */
  ask: () => Promise<StaffSignIn>;
}

export interface OfflineStaff {
  uid: string;
  name: string;
  role: string;
  sessionUid: string;
  sessionIdleMinutes: number;
}

export type SignInStaffResult =
  /** `remembered` settles once the sign-in is kept (or declined) for offline use; it never rejects. */
  | { kind: "online"; answer: StaffSignIn; remembered: Promise<void> }
  | { kind: "second_step"; error: ApiHttpError }
  | { kind: "refused"; error: unknown }
  | { kind: "offline"; staff: OfflineStaff }
  | { kind: "notice"; notice: Notice; outcome: VerifyOutcome | null };

const SECOND_STEP = "second_step_required";
const UNREACHABLE_STATUSES = new Set([502, 503, 504]);

/** The server could not judge the sign-in: only then may the till judge it itself. */
const unreachable = (error: unknown) =>
  error instanceof ApiNetworkError || (error instanceof ApiHttpError && UNREACHABLE_STATUSES.has(error.status));

async function revocationFacts(db: StatementDriver, tenantUid: string, staffUid: string, method: string): Promise<RevocationFacts | null> {
  const row = await db.get<{ staff_active: unknown; credential_active: unknown; credential_updated: unknown }>(
    `SELECT "u"."is_active" AS "staff_active", "c"."is_active" AS "credential_active", "c"."updated_at" AS "credential_updated" ` +
      `FROM "staff_users" AS "u" LEFT JOIN "staff_credentials" AS "c" ON "c"."tenant_id" = "u"."tenant_id" ` +
      `AND "c"."staff_uid" = "u"."uid" AND "c"."method" = ? AND "c"."deleted_at" IS NULL ` +
      `WHERE "u"."tenant_id" = ? AND "u"."uid" = ? AND "u"."deleted_at" IS NULL`,
    [method, tenantUid, staffUid],
  );
  if (!row) return null;
  const updated = typeof row.credential_updated === "string" ? Date.parse(row.credential_updated) : Number.NaN;
  return {
    staffActive: row.staff_active === 1,
    credentialActive: row.credential_active === null || row.credential_active === undefined ? null : row.credential_active === 1,
    credentialUpdatedAtMs: Number.isFinite(updated) ? updated : null,
  };
}

function remember(deps: SignInStaffDeps, request: Pick<SignInStaffRequest, "method" | "secret">, answer: StaffSignIn): Promise<void> {
  const staffUid = answer.staffUid;
  if (answer.pinBelowMinimum) {
    return deps.lock
      .declineEnrolment({ replica: deps.replica, tenantUid: deps.tenantUid, staffUid })
      .catch((error: unknown) =>
        console.warn(
          "wendrilo: this till could not clear the offline sign-in it must not keep for a PIN below the minimum length, so an old verifier may still be armed here",
          error,
        ),
      );
  }
  return deps.lock
    .enrol({ replica: deps.replica, tenantUid: deps.tenantUid, method: request.method, staffUid, secret: request.secret, policy: answer.offlinePolicy })
    .catch((error: unknown) =>
      console.warn("wendrilo: this till could not remember the sign-in for offline use, so an outage will not let this person in here yet", error),
    );
}

async function openOfflineSession(deps: SignInStaffDeps, session: OfflineSession): Promise<void> {
  if (deps.replica) {
    try {
      await writeQueuedSessions(deps.replica, deps.lock, deps.tenantUid, deps.deviceUid);
      await writeOfflineSession(deps.replica, session, deps.deviceUid);
      return;
    } catch (error) {
      logWarning("an offline staff session could not be written to the shop database; it is kept until it can be", error);
    }
  }
  await deps.lock.recordOfflineSession(session);
}

/**
 * The second step the server asked for (a code after the right PIN): once it passes, the sign-in is kept
 * for offline use with the secret of the first step, like any other online sign-in.
 */
export async function completeSecondStep(
  deps: SignInStaffDeps,
  request: Pick<SignInStaffRequest, "method" | "secret">,
  ask: () => Promise<StaffSignIn>,
): Promise<Extract<SignInStaffResult, { kind: "online" | "refused" }>> {
  try {
    const answer = await ask();
    return { kind: "online", answer, remembered: remember(deps, request, answer) };
  } catch (error) {
    return { kind: "refused", error };
  }
}

export async function signInStaff(deps: SignInStaffDeps, request: SignInStaffRequest): Promise<SignInStaffResult> {
  const clock = deps.now ?? Date.now;
  try {
    const answer = await request.ask();
    return { kind: "online", answer, remembered: remember(deps, request, answer) };
  } catch (error) {
    if (error instanceof ApiHttpError && error.code === SECOND_STEP) return { kind: "second_step", error };
    if (!unreachable(error)) return { kind: "refused", error };
  }

  const { replica, tenantUid } = deps;
  const staffUid = request.staffUid;
  let revocation: RevocationFacts | null = null;
  if (replica && staffUid) {
    revocation = await revocationFacts(replica, tenantUid, staffUid, request.method).catch((error: unknown) => {
      logWarning("the staff rows of an offline sign-in could not be read", error);
      return null;
    });
  }
  const outcome = await deps.lock.verify({ replica, tenantUid, method: request.method, staffUid, subject: request.subject, secret: request.secret, revocation });
  if (replica && (outcome.kind === "ok" || outcome.kind === "invalid")) {
    await journalAttempt(replica, {
      tenantUid,
      staffUid,
      method: request.method,
      identifier: attemptIdentifier(request.method, request.subject),
      deviceUid: deps.deviceUid,
      success: outcome.kind === "ok",
      atMs: clock(),
    });
  }
  if (outcome.kind !== "ok") return { kind: "notice", notice: noticeOf(outcome), outcome };
  if (replica && !(await mayWorkOnThisBranch(replica, tenantUid, deps.deviceUid, outcome.staffUid))) {
    return { kind: "notice", notice: NOT_IN_BRANCH, outcome: null };
  }

  const openedAt = new Date(clock()).toISOString();
  const session: OfflineSession = { uid: newUlid(), tenantUid, staffUid: outcome.staffUid, method: outcome.method, openedAt, attempts: 1 };
  await openOfflineSession(deps, session);
  return {
    kind: "offline",
    staff: { uid: outcome.staffUid, name: outcome.name, role: outcome.role, sessionUid: session.uid, sessionIdleMinutes: outcome.sessionIdleMinutes },
  };
}
