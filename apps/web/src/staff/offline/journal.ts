// The rows an offline sign-in leaves in the shop database: each written with its outbox event in one
// transaction, so the server's lockout and the shift reports see them once the till syncs.
import { logWarning } from "../../common/log";
import { newUlid } from "../../common/ulid";
import { WriteList } from "../../local-db/repository/write-list";
import type { StatementDriver } from "../../local-db/statement-driver";
import type { OfflineSession } from "./offline-lock";

export interface AttemptJournal {
  tenantUid: string;
  staffUid: string | null;
  method: string;
  /** Never a secret: the staff uid for a PIN, the login name for a password. */
  identifier: string;
  deviceUid: string | null;
  success: boolean;
  atMs: number;
}

type Transactional = Pick<StatementDriver, "transaction">;

const iso = (ms: number) => new Date(ms).toISOString();

async function send(db: Transactional, now: string, build: (writes: WriteList) => void): Promise<void> {
  const writes = new WriteList(() => newUlid(), now);
  build(writes);
  await db.transaction((tx) => writes.send(tx));
}

/** One offline attempt in "staff_login_attempts"; a failure to write only logs. */
export async function journalAttempt(db: Transactional, attempt: AttemptJournal): Promise<void> {
  const now = iso(attempt.atMs);
  try {
    await send(db, now, (writes) =>
      writes.insert("staff_login_attempts", {
        uid: newUlid(attempt.atMs),
        tenant_id: attempt.tenantUid,
        staff_uid: attempt.staffUid,
        method: attempt.method,
        identifier: attempt.identifier,
        device_uid: attempt.deviceUid,
        success: attempt.success ? 1 : 0,
        ip: null,
        offline: 1,
        created_at: now,
      }),
    );
  } catch (error) {
    logWarning("this till could not journal an offline sign-in attempt, so the server's lockout will not count it", error);
  }
}

/** The "staff_sessions" row of a session opened offline, with its end when it has ended already. */
export async function writeOfflineSession(db: Transactional, session: OfflineSession, deviceUid: string | null): Promise<void> {
  await send(db, session.openedAt, (writes) =>
    writes.insert("staff_sessions", {
      uid: session.uid,
      tenant_id: session.tenantUid,
      staff_uid: session.staffUid,
      device_uid: deviceUid,
      started_at: session.openedAt,
      last_seen_at: session.endedAt ?? session.openedAt,
      ended_at: session.endedAt ?? null,
      ended_reason: session.endedReason ?? null,
      opened_offline: 1,
      created_at: session.openedAt,
      updated_at: session.endedAt ?? session.openedAt,
    }),
  );
}

const SESSION_COLUMNS = [
  "uid", "tenant_id", "staff_uid", "device_uid", "started_at", "last_seen_at", "ended_at", "ended_reason", "opened_offline",
  "created_at", "updated_at",
] as const;

/**
 * Sets the end of a "staff_sessions" row, offline or pulled from the cloud, with its "update" event.
 * Answers false when the shop database has no open row of that session.
 */
export async function endSessionRow(
  db: StatementDriver,
  end: { sessionUid: string; tenantUid: string; reason: string; endedAt: number },
): Promise<boolean> {
  const now = iso(end.endedAt);
  return db.transaction(async (tx) => {
    const row = await tx.get(
      `SELECT ${SESSION_COLUMNS.map((c) => `"${c}"`).join(", ")} FROM "staff_sessions" WHERE "tenant_id" = ? AND "uid" = ? AND "ended_at" IS NULL`,
      [end.tenantUid, end.sessionUid],
    );
    if (!row) return false;
    const set = { ended_at: now, ended_reason: end.reason, updated_at: now };
    const writes = new WriteList(() => newUlid(), now);
    const after = Object.fromEntries(SESSION_COLUMNS.map((c) => [c, row[c]])) as Record<string, string | number | null>;
    writes.update("staff_sessions", end.tenantUid, end.sessionUid, set, { ...after, ...set });
    await writes.send(tx);
    return true;
  });
}

/** Writes the queued offline sessions of a shop, oldest first, stopping at the first that fails. */
export async function writeQueuedSessions(
  db: Transactional,
  queue: { pendingOfflineSessions(tenantUid: string): Promise<OfflineSession[]>; clearOfflineSession(uid: string): Promise<void> },
  tenantUid: string,
  deviceUid: string | null,
): Promise<number> {
  let written = 0;
  for (const session of await queue.pendingOfflineSessions(tenantUid)) {
    try {
      await writeOfflineSession(db, session, deviceUid);
    } catch (error) {
      logWarning("an offline staff session could not be written to the shop database yet; it stays queued", error);
      break;
    }
    await queue.clearOfflineSession(session.uid);
    written++;
  }
  return written;
}
