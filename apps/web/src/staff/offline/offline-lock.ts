// The front end's one offline lock: the device keys, the failure guards, the cached sign-in settings of each
// shop, enrolment marks and the offline sessions not yet written, over every shop database this till opens.
import type { StatementDriver } from "../../local-db/statement-driver";
import type { Scheduler } from "../../sync/engine/scheduler";
import type { DeviceKeys } from "./device-keys";
import { CREDENTIAL_DB } from "./web-device-keys";
import { createIdbStore, type KeyValueStore } from "./idb-store";
import { policyOfSettings } from "./policy";
import { isOfflineMethod, type OfflineMethod } from "./records";
import { createOfflineCredentialVault, type CredentialUpdate, type OfflineCredentialVault } from "./vault";

export const LOCK_DB = "wendrilo.offline-lock";
const MINUTE_MS = 60_000;

export interface OfflineSession {
  uid: string;
  tenantUid: string;
  staffUid: string;
  method: string;
  /** ISO-8601 UTC. */
  openedAt: string;
  attempts: number;
  /** Set when the session ended before it could be written. */
  endedAt?: string;
  endedReason?: string;
}

/** Facts of the shop database that can withdraw a verifier the vault still holds. */
export interface RevocationFacts {
  staffActive: boolean;
  credentialActive: boolean | null;
  credentialUpdatedAtMs: number | null;
}

export type RevokedReason = "staff_deactivated" | "credential_deactivated" | "credential_reissued";

export type VerifyOutcome =
  | { kind: "ok"; staffUid: string; name: string; role: string; method: OfflineMethod; atMs: number; sessionIdleMinutes: number }
  | { kind: "not_enrolled" | "secret_below_floor" | "disabled" | "timed_out" }
  | { kind: "invalid"; attemptsRemaining: number }
  | { kind: "locked_out"; retryAfterMinutes: number }
  | { kind: "expired"; lastContactAt: number; graceHours: number }
  | { kind: "revoked"; reason: RevokedReason }
  | { kind: "unavailable"; error?: string };

export interface VerifyRequest {
  replica: StatementDriver | null;
  tenantUid: string;
  method: string;
  staffUid: string | null;
  subject: string;
  secret: string;
  revocation?: RevocationFacts | null;
}

export interface OfflineLockDeps {
  indexedDB?: IDBFactory;
  /** Makes the device keys; called once per front end, and again after a failure. */
  makeKeys: () => Promise<DeviceKeys>;
  now?: () => number;
  /** The timers of each check's deadline. */
  timers?: Scheduler;
}

type Settings = Record<string, unknown>;
const isObject = (value: unknown): value is Settings => typeof value === "object" && value !== null && !Array.isArray(value);
const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** The journal's identifier: the subject as given for a PIN, trimmed and lower-cased otherwise. */
export const attemptIdentifier = (method: string, subject: string): string =>
  method === "pin" ? subject : subject.trim().toLowerCase();

/** The lock of a front end that cannot hold offline credentials: nothing is remembered, every check is unavailable. */
export function createInertOfflineLock() {
  const nothing = async () => undefined;
  return {
    usable: false as const,
    enrol: nothing,
    declineEnrolment: nothing,
    verify: async (_request: VerifyRequest): Promise<VerifyOutcome> => ({ kind: "unavailable" }),
    vault: (_replica: StatementDriver, _shopId: string): OfflineCredentialVault | null => null,
    noteServerContact: nothing,
    rememberPolicy: nothing,
    readPolicy: async (_shopId: string): Promise<Settings | null> => null,
    recordOfflineSession: nothing,
    pendingOfflineSessions: async (_tenantUid: string): Promise<OfflineSession[]> => [],
    clearOfflineSession: nothing,
  };
}

export type OfflineLock = ReturnType<typeof createInertOfflineLock> | ReturnType<typeof createUsableLock>;

/** Without IndexedDB or WebCrypto the lock is inert: nothing is remembered and every check answers unavailable. */
export function createOfflineLock(deps: OfflineLockDeps): OfflineLock {
  const indexedDB = deps.indexedDB ?? globalThis.indexedDB;
  if (!indexedDB || !globalThis.crypto?.subtle) return createInertOfflineLock();
  return createUsableLock({ ...deps, indexedDB });
}

function createUsableLock(deps: OfflineLockDeps & { indexedDB: IDBFactory }) {
  const clock = deps.now ?? Date.now;
  const store: KeyValueStore = createIdbStore(deps.indexedDB, LOCK_DB, "id");
  const guards: KeyValueStore = createIdbStore(deps.indexedDB, CREDENTIAL_DB);
  let keys: Promise<DeviceKeys> | null = null;
  const deviceKeys = () => {
    keys ??= deps.makeKeys().catch((error: unknown) => {
      keys = null;
      throw error;
    });
    return keys;
  };
  // One queue for every vault: a burst of attempts is judged one after another, each seeing the failures before it.
  let tail: Promise<unknown> = Promise.resolve();
  const serialise = <T>(step: () => Promise<T>): Promise<T> => {
    const result = tail.then(step, step);
    tail = result.catch(() => undefined);
    return result;
  };

  async function readPolicy(shopId: string): Promise<Settings | null> {
    const entry = await store.get(`p:${shopId}`);
    return isObject(entry) && isObject(entry.policy) ? entry.policy : null;
  }

  function vault(replica: StatementDriver, shopId: string): OfflineCredentialVault {
    return createOfflineCredentialVault({
      db: replica,
      shopId,
      keys: deviceKeys,
      guards,
      devicePolicy: async () => policyOfSettings(await readPolicy(shopId)),
      serialise,
      now: clock,
      timers: deps.timers,
    });
  }

  async function readStaff(replica: StatementDriver, tenantUid: string, staffUid: string) {
    return replica.get<{ name: unknown; role: unknown }>(
      `SELECT "name", "role" FROM "staff_users" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`,
      [tenantUid, staffUid],
    );
  }

  function revokedReason(facts: RevocationFacts, armedAtMs: number): RevokedReason | null {
    if (!facts.staffActive) return "staff_deactivated";
    if (facts.credentialActive === false) return "credential_deactivated";
    if (facts.credentialUpdatedAtMs !== null && facts.credentialUpdatedAtMs > armedAtMs) return "credential_reissued";
    return null;
  }

  async function verify(request: VerifyRequest): Promise<VerifyOutcome> {
    const { replica, tenantUid, staffUid } = request;
    if (!staffUid) return { kind: "not_enrolled" };
    if (!replica || !isOfflineMethod(request.method)) return { kind: "unavailable" };
    try {
      const credentials = vault(replica, tenantUid);
      const status = await credentials.status(staffUid);
      // Without a readable record the attempt still runs: it deletes a record that cannot be opened here.
      if (!status.known && (await store.get(`b:${tenantUid}:${staffUid}`))) return { kind: "secret_below_floor" };
      const result = await credentials.attempt({
        staffUid,
        method: request.method,
        identifier: attemptIdentifier(request.method, request.subject),
        secret: request.secret,
      });
      switch (result.kind) {
        case "unknown_here":
        case "device_changed":
          return { kind: "not_enrolled" };
        case "wrong_secret":
          return { kind: "invalid", attemptsRemaining: result.attemptsRemaining };
        case "locked_out":
          return { kind: "locked_out", retryAfterMinutes: Math.max(1, Math.ceil((result.retryAtMs - clock()) / MINUTE_MS)) };
        case "expired":
          return { kind: "expired", lastContactAt: result.lastServerContactMs, graceHours: result.graceHours };
        case "disabled":
        case "timed_out":
          return { kind: result.kind };
        case "unavailable":
          return { kind: "unavailable", error: result.error };
      }
      const reason = request.revocation && status.armedAtMs !== null ? revokedReason(request.revocation, status.armedAtMs) : null;
      if (reason) {
        await credentials.forget(staffUid);
        return { kind: "revoked", reason };
      }
      const staff = await readStaff(replica, tenantUid, staffUid);
      if (!staff || typeof staff.name !== "string" || typeof staff.role !== "string") return { kind: "not_enrolled" };
      const idle = (await readPolicy(tenantUid))?.sessionIdleMinutes;
      return {
        kind: "ok",
        staffUid,
        name: staff.name,
        role: staff.role,
        method: result.method,
        atMs: result.atMs,
        sessionIdleMinutes: typeof idle === "number" && Number.isFinite(idle) && idle >= 0 ? Math.trunc(idle) : 0,
      };
    } catch (error) {
      return { kind: "unavailable", error: errorText(error) };
    }
  }

  /** The latest change of each listed person's credentials in the shop database. */
  async function credentialUpdates(replica: StatementDriver, tenantUid: string, staffUids: readonly string[]): Promise<CredentialUpdate[]> {
    const rows = await replica.all<{ staff_uid: unknown; updated_at: unknown }>(
      `SELECT "staff_uid", MAX("updated_at") AS "updated_at" FROM "staff_credentials" WHERE "tenant_id" = ? GROUP BY "staff_uid"`,
      [tenantUid],
    );
    const latest = new Map(rows.map((row) => [row.staff_uid, typeof row.updated_at === "string" ? Date.parse(row.updated_at) : Number.NaN]));
    return staffUids.map((staffUid) => {
      const at = latest.get(staffUid);
      return { staffUid, credentialUpdatedAtMs: at !== undefined && Number.isFinite(at) ? at : null };
    });
  }

  return {
    usable: true as const,
    async enrol(input: { replica: StatementDriver | null; tenantUid: string; method: string; staffUid: string; secret: string; policy?: unknown }) {
      if (!input.replica) throw new Error("this till has no open replica, so it cannot remember the sign-in for offline use");
      if (!isOfflineMethod(input.method)) return;
      await vault(input.replica, input.tenantUid).remember({
        staffUid: input.staffUid,
        method: input.method,
        secret: input.secret,
        policy: input.policy,
      });
      await store.delete(`b:${input.tenantUid}:${input.staffUid}`);
    },
    async declineEnrolment(input: { replica: StatementDriver | null; tenantUid: string; staffUid: string }) {
      await store.put(`b:${input.tenantUid}:${input.staffUid}`, { tenantUid: input.tenantUid, declinedAt: clock() });
      if (input.replica) await vault(input.replica, input.tenantUid).forget(input.staffUid);
    },
    verify,
    vault,
    async noteServerContact(replica: StatementDriver, shopId: string, activeStaffUids?: readonly string[]) {
      const credentials = vault(replica, shopId);
      if (activeStaffUids) await credentials.reconcile(await credentialUpdates(replica, shopId, activeStaffUids));
      else await credentials.markServerContact();
    },
    async rememberPolicy(shopId: string, tenantUid: string, settings: Settings) {
      await store.put(`p:${shopId}`, { tenantUid, policy: { ...settings, cachedAt: clock() } });
    },
    readPolicy,
    async recordOfflineSession(session: OfflineSession) {
      await store.put(`s:${session.uid}`, { tenantUid: session.tenantUid, session });
    },
    /** The tenant's queued offline sessions, oldest first. */
    async pendingOfflineSessions(tenantUid: string): Promise<OfflineSession[]> {
      const sessions: OfflineSession[] = [];
      for (const [, entry] of await store.entries("s:")) {
        const session = isObject(entry) && entry.tenantUid === tenantUid ? readSession(entry.session) : null;
        if (session) sessions.push(session);
      }
      return sessions.sort((a, b) => a.openedAt.localeCompare(b.openedAt));
    },
    async clearOfflineSession(uid: string) {
      await store.delete(`s:${uid}`);
    },
  };
}

function readSession(value: unknown): OfflineSession | null {
  if (!isObject(value)) return null;
  const { uid, tenantUid, staffUid, method, openedAt, attempts } = value;
  const texts = [uid, tenantUid, staffUid, method, openedAt].every((text) => typeof text === "string" && text !== "");
  if (!texts || typeof attempts !== "number") return null;
  const session = { uid, tenantUid, staffUid, method, openedAt, attempts } as OfflineSession;
  return typeof value.endedAt === "string" && typeof value.endedReason === "string"
    ? { ...session, endedAt: value.endedAt, endedReason: value.endedReason }
    : session;
}
