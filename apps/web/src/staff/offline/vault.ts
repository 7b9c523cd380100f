// The offline credentials of one shop database: remembering a sign-in the server accepted, and checking
// a secret against it while the server cannot be reached, within the grace time and the lockout.
import type { StatementDriver } from "../../local-db/statement-driver";
import { realScheduler, type Scheduler } from "../../sync/engine/scheduler";
import { fromBase64, toBase64 } from "./bytes";
import { CheckTimedOutError, withinCheckDeadline } from "./check-deadline";
import type { DeviceKeys } from "./device-keys";
import type { KeyValueStore } from "./idb-store";
import {
  attemptsRemaining,
  effectivePolicy,
  failuresInWindow,
  graceEndsAt,
  isLocked,
  lockoutActive,
  normaliseOfflinePolicy,
  pruneFailures,
  unlockTime,
  type OfflinePolicy,
} from "./policy";
import {
  readCredentialRecord,
  readDeviceRecord,
  readGuard,
  type DeviceRecord,
  type FailureGuard,
  type OfflineCredentialRecord,
  type OfflineMethod,
} from "./records";
import { CARD_PREFIX, createSealedMeta, DEVICE_ID, DEVICE_KEY, STAFF_PREFIX } from "./sealed-meta";
import type { VaultKeys } from "./vault-keys";
import { deriveOfflineVerifier, freshSalt, OFFLINE_ITERATIONS, verifyOfflineSecret } from "./verifier";

export type AttemptResult =
  | { kind: "ok"; staffUid: string; method: OfflineMethod; atMs: number }
  | { kind: "unknown_here" | "device_changed" | "disabled" }
  | { kind: "expired"; lastServerContactMs: number; expiredAtMs: number; graceHours: number }
  | { kind: "locked_out"; retryAtMs: number }
  | { kind: "wrong_secret"; attemptsRemaining: number }
  | { kind: "unavailable"; error: string }
  /** The check outlived its deadline; it was not counted. */
  | { kind: "timed_out" };

export interface StaffStatus {
  known: boolean;
  method: OfflineMethod | null;
  lockedUntilMs: number | null;
  attemptsRemaining: number;
  expiresAtMs: number | null;
  lastServerContactMs: number | null;
  armedAtMs: number | null;
  policy: OfflinePolicy;
}

export interface VaultDeps {
  db: StatementDriver;
  shopId: string;
  keys: () => Promise<DeviceKeys>;
  /** The failure guards of this device, outside the shop database. */
  guards: KeyValueStore;
  devicePolicy: () => Promise<OfflinePolicy>;
  /** Runs operations one at a time, across every vault of the front end. */
  serialise: <T>(step: () => Promise<T>) => Promise<T>;
  now?: () => number;
  /** The timers of the check's deadline. */
  timers?: Scheduler;
}

export interface RememberInput {
  staffUid: string;
  method: OfflineMethod;
  secret: string;
  policy?: unknown;
  atMs?: number;
}

export interface CredentialUpdate {
  staffUid: string;
  /** The latest change of the person's credentials, when the server's lists carry one. */
  credentialUpdatedAtMs?: number | null;
}

const staffKey = (staffUid: string) => STAFF_PREFIX + staffUid;
const guardKey = (id: string) => `guard:${id}`;
const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

export function createOfflineCredentialVault(deps: VaultDeps) {
  const clock = deps.now ?? Date.now;
  const meta = async () => createSealedMeta(deps.db, deps.shopId, await deps.keys());

  async function readRecord(staffUid: string) {
    const opened = await (await meta()).read(staffKey(staffUid), staffUid);
    if (opened.state !== "open") return opened.state;
    const record = readCredentialRecord(opened.value);
    return record && record.staffUid === staffUid ? record : "unreadable";
  }

  const writeRecord = async (record: OfflineCredentialRecord) =>
    (await meta()).write(staffKey(record.staffUid), record.staffUid, record);

  async function readDevice(): Promise<DeviceRecord | null> {
    const opened = await (await meta()).read(DEVICE_KEY, DEVICE_ID);
    return opened.state === "open" ? readDeviceRecord(opened.value) : null;
  }

  const readGuardOf = async (id: string): Promise<FailureGuard> => readGuard(await deps.guards.get(guardKey(id)));

  /**
   * The vault's time: never earlier than any time it has seen, so a clock set back gives no extra grace
   * and no fresh attempts. Stamped back into the device record and the guards it read.
   */
  async function tick(guardIds: readonly string[] = []) {
    const device = await readDevice();
    const guards = new Map<string, FailureGuard>();
    for (const id of [DEVICE_ID, ...guardIds]) guards.set(id, await readGuardOf(id));
    const now = Math.max(clock(), device?.observedAtMs ?? 0, ...[...guards.values()].map((g) => g.observedAtMs));
    await (await meta()).write(DEVICE_KEY, DEVICE_ID, { v: 1, lastServerContactMs: device?.lastServerContactMs ?? null, observedAtMs: now });
    for (const [id, guard] of guards) await deps.guards.put(guardKey(id), { ...guard, observedAtMs: now });
    return { now, device, guards };
  }

  async function forgetNow(staffUid: string): Promise<void> {
    await (await meta()).remove(staffKey(staffUid));
    await deps.guards.delete(guardKey(staffUid));
  }

  async function markContactNow(atMs?: number): Promise<void> {
    const { now, device } = await tick();
    const contact = Math.max(device?.lastServerContactMs ?? 0, atMs ?? now);
    await (await meta()).write(DEVICE_KEY, DEVICE_ID, { v: 1, lastServerContactMs: contact, observedAtMs: now });
  }

  async function serverFailures(tenantId: string, method: string, identifier: string, since: number): Promise<number[]> {
    const rows = await deps.db.all<{ created_at: unknown }>(
      `SELECT "created_at" FROM "staff_login_attempts" WHERE "tenant_id" = ? AND "method" = ? AND "identifier" = ? ` +
        `AND "success" = 0 AND "offline" = 0 AND "created_at" >= ?`,
      [tenantId, method, identifier, new Date(since).toISOString()],
    );
    return rows.map((row) => (typeof row.created_at === "string" ? Date.parse(row.created_at) : Number.NaN)).filter(Number.isFinite);
  }

  async function attemptInTurn(input: { staffUid: string; method: OfflineMethod; identifier: string; secret: string }): Promise<AttemptResult> {
    const { staffUid } = input;
    const record = await readRecord(staffUid);
    if (record === "absent") return { kind: "unknown_here" };
    if (record === "unreadable") {
      await forgetNow(staffUid);
      return { kind: "device_changed" };
    }
    const policy = effectivePolicy(record.policy, await deps.devicePolicy());
    const { now, device, guards } = await tick([staffUid]);
    const guard = guards.get(staffUid)!;

    if (!policy.enabled) return { kind: "disabled" };
    const lastServerContactMs = device?.lastServerContactMs ?? record.createdAtMs;
    const expiredAtMs = graceEndsAt(lastServerContactMs, policy);
    if (now >= expiredAtMs) return { kind: "expired", lastServerContactMs, expiredAtMs, graceHours: policy.graceHours };

    const server = lockoutActive(policy)
      ? await serverFailures(deps.shopId, input.method, input.identifier, now - policy.lockoutMinutes * 60_000)
      : [];
    const serverInWindow = failuresInWindow(server, now, policy);
    if (serverInWindow.length > failuresInWindow(guard.failures, now, policy).length) guard.failures = [...server];
    const lists = [record.failures, guard.failures, server];
    const largest = () => Math.max(...lists.map((list) => failuresInWindow(list, now, policy).length));
    if (isLocked(largest(), policy)) {
      return { kind: "locked_out", retryAtMs: Math.max(...lists.map((list) => unlockTime(list, now, policy))) };
    }

    // Counted before anything is derived: an attempt cut short still costs one try.
    const before = { record, guard: { ...guard, observedAtMs: now } };
    const counted = { ...record, failures: pruneFailures([...record.failures, now], now, policy) };
    const countedGuard = { failures: pruneFailures([...guard.failures, now], now, policy), observedAtMs: now };
    lists[0] = counted.failures;
    lists[1] = countedGuard.failures;
    await writeRecord(counted);
    await deps.guards.put(guardKey(staffUid), countedGuard);

    const salt = fromBase64(record.salt);
    const verifier = fromBase64(record.verifier);
    if (!salt || !verifier) {
      await forgetNow(staffUid);
      return { kind: "device_changed" };
    }
    let match: boolean;
    try {
      const derived = deps.keys().then((keys) =>
        verifyOfflineSecret({ secret: input.secret, salt, verifier, iterations: record.iterations, pepper: keys.pepper }),
      );
      match = await withinCheckDeadline(derived, deps.timers ?? realScheduler);
    } catch (error) {
      await writeRecord(before.record);
      await deps.guards.put(guardKey(staffUid), before.guard);
      return error instanceof CheckTimedOutError ? { kind: "timed_out" } : { kind: "unavailable", error: errorText(error) };
    }
    if (!match) return { kind: "wrong_secret", attemptsRemaining: attemptsRemaining(largest(), policy) };
    await writeRecord({ ...record, failures: [], lastSuccessAtMs: now });
    await deps.guards.put(guardKey(staffUid), { failures: [], observedAtMs: now });
    return { kind: "ok", staffUid, method: record.method, atMs: now };
  }

  async function knownStaffUids(): Promise<string[]> {
    return (await (await meta()).keys(STAFF_PREFIX)).map((key) => key.slice(STAFF_PREFIX.length));
  }

  /** A fresh record of the secret, or null when the policy keeps nothing offline. */
  async function arm(input: RememberInput, guardId: string): Promise<OfflineCredentialRecord | null> {
    const policy = input.policy === undefined || input.policy === null ? undefined : normaliseOfflinePolicy(input.policy);
    if (!(policy ?? (await deps.devicePolicy())).enabled) return null;
    const keys = await deps.keys();
    const salt = freshSalt();
    const verifier = await deriveOfflineVerifier(input.secret, salt, { iterations: OFFLINE_ITERATIONS, pepper: keys.pepper });
    const { now } = await tick([guardId]);
    const at = Math.max(now, input.atMs ?? 0);
    return {
      v: 1, staffUid: input.staffUid, method: input.method, salt: toBase64(salt), iterations: OFFLINE_ITERATIONS,
      verifier: toBase64(verifier), createdAtMs: at, lastSuccessAtMs: at, failures: [], ...(policy ? { policy } : {}),
    };
  }

  let cardAndPasskeys: Promise<VaultKeys> | null = null;

  const direct = {
    async remember(input: RememberInput): Promise<void> {
      const record = await arm(input, input.staffUid);
      if (record === null) {
        await forgetNow(input.staffUid);
        await markContactNow(input.atMs);
        return;
      }
      await writeRecord(record);
      await deps.guards.put(guardKey(input.staffUid), { failures: [], observedAtMs: record.createdAtMs });
      await markContactNow(record.createdAtMs);
    },

    attempt: attemptInTurn,

    async status(staffUid: string): Promise<StaffStatus> {
      const record = await readRecord(staffUid);
      const devicePolicy = await deps.devicePolicy();
      const { now, device, guards } = await tick([staffUid]);
      const lastServerContactMs = device?.lastServerContactMs ?? null;
      if (typeof record === "string") {
        return {
          known: false, method: null, lockedUntilMs: null, attemptsRemaining: 0, lastServerContactMs, armedAtMs: null,
          expiresAtMs: lastServerContactMs === null ? null : graceEndsAt(lastServerContactMs, devicePolicy), policy: devicePolicy,
        };
      }
      const policy = effectivePolicy(record.policy, devicePolicy);
      const lists = [record.failures, guards.get(staffUid)!.failures];
      const count = Math.max(...lists.map((list) => failuresInWindow(list, now, policy).length));
      return {
        known: true,
        method: record.method,
        lockedUntilMs: isLocked(count, policy) ? Math.max(...lists.map((list) => unlockTime(list, now, policy))) : null,
        attemptsRemaining: attemptsRemaining(count, policy),
        expiresAtMs: graceEndsAt(lastServerContactMs ?? record.createdAtMs, policy),
        lastServerContactMs,
        armedAtMs: record.createdAtMs,
        policy,
      };
    },

    async describeDevice() {
      const keys = await deps.keys();
      const policy = await deps.devicePolicy();
      const { now, device } = await tick();
      const lastServerContactMs = device?.lastServerContactMs ?? null;
      const expiresAtMs = lastServerContactMs === null ? null : graceEndsAt(lastServerContactMs, policy);
      return {
        custody: keys.custody, knownStaffUids: await knownStaffUids(), lastServerContactMs, expiresAtMs,
        expired: expiresAtMs === null || now >= expiresAtMs, policy,
      };
    },

    forget: forgetNow,

    async forgetAll(): Promise<void> {
      for (const staffUid of await knownStaffUids()) await forgetNow(staffUid);
      for (const key of await (await meta()).keys(CARD_PREFIX)) await (await meta()).remove(key);
      await deps.guards.delete(guardKey("nfc:*"));
    },

    /** Deletes what the server's lists no longer back; answers how many records went. */
    async reconcile(staff: readonly CredentialUpdate[], atMs?: number): Promise<number> {
      const listed = new Map(staff.map((entry) => [entry.staffUid, entry]));
      let deleted = 0;
      for (const staffUid of await knownStaffUids()) {
        const entry = listed.get(staffUid);
        let stale = !entry;
        if (entry && typeof entry.credentialUpdatedAtMs === "number") {
          const record = await readRecord(staffUid);
          stale = typeof record === "string" || record.createdAtMs < entry.credentialUpdatedAtMs;
        }
        if (stale) {
          await forgetNow(staffUid);
          deleted++;
        }
      }
      await markContactNow(atMs);
      return deleted;
    },

    markServerContact: markContactNow,
  };

  // Every operation reads and stamps the guards and the clock: one at a time, across every vault of the front end.
  const inTurn =
    <A extends unknown[], R>(operation: (...args: A) => Promise<R>) =>
    (...args: A): Promise<R> =>
      deps.serialise(() => operation(...args));
  return {
    remember: inTurn(direct.remember),
    attempt: inTurn(direct.attempt),
    status: inTurn(direct.status),
    describeDevice: inTurn(direct.describeDevice),
    forget: inTurn(direct.forget),
    forgetAll: inTurn(direct.forgetAll),
    reconcile: inTurn(direct.reconcile),
    markServerContact: inTurn(direct.markServerContact),
    /** The card and passkey operations, loaded on first use; each runs in the same turn as the others. */
    keys(): Promise<VaultKeys> {
      cardAndPasskeys ??= import("./vault-keys").then(({ createVaultKeys }) =>
        createVaultKeys({ meta, tick, guards: deps.guards, devicePolicy: deps.devicePolicy, keys: deps.keys, arm, markContact: markContactNow, inTurn, timers: deps.timers ?? realScheduler }),
      );
      return cardAndPasskeys;
    },
  };
}

export type OfflineCredentialVault = ReturnType<typeof createOfflineCredentialVault>;
