// Records the end of a staff session in the shop database: the row's end with its outbox event, or,
// for an offline session not written yet, its end kept with the queued session.
import { logWarning } from "../../common/log";
import type { StaffSessionEnd, StaffSessionRecorder } from "../../cloud/session/controller";
import type { StatementDriver } from "../../local-db/statement-driver";
import { endSessionRow, writeQueuedSessions } from "./journal";
import type { OfflineLock } from "./offline-lock";

export interface SessionEndDeps {
  lock: OfflineLock;
  /** The open shop database, when there is one. */
  replica: () => StatementDriver | null;
  deviceUid: () => string | null;
}

export function createStaffSessionEndRecorder(deps: SessionEndDeps): StaffSessionRecorder {
  return async (end: StaffSessionEnd) => {
    const queued = (await deps.lock.pendingOfflineSessions(end.tenantUid)).find((session) => session.uid === end.sessionUid);
    if (queued) await deps.lock.recordOfflineSession({ ...queued, endedAt: new Date(end.endedAt).toISOString(), endedReason: end.reason });
    const db = deps.replica();
    if (!db) return;
    if (queued) {
      await writeQueuedSessions(db, deps.lock, end.tenantUid, deps.deviceUid());
      return;
    }
    if (!(await endSessionRow(db, end))) logWarning("a staff session ended that the shop database has no open row of; its end is not recorded here");
  };
}

/** Registers the recorder with the session; answers the function that unregisters it. */
export function registerStaffSessionEnd(
  session: { registerStaffSessionEnd(recorder: StaffSessionRecorder): () => void },
  deps: SessionEndDeps,
): () => void {
  return session.registerStaffSessionEnd(createStaffSessionEndRecorder(deps));
}
