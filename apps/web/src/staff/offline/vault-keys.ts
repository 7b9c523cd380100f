// NFC cards and passkey counters of one shop database's vault. A card is kept like a PIN, with the
// card id as the secret; a presented card is checked against every card whose grace still holds,
// under one shared failure guard, so guessing card ids locks out every card at once.
import type { Scheduler } from "../../sync/engine/scheduler";
import { fromBase64 } from "./bytes";
import { CheckTimedOutError, withinCheckDeadline } from "./check-deadline";
import type { DeviceKeys } from "./device-keys";
import type { KeyValueStore } from "./idb-store";
import { attemptsRemaining, effectivePolicy, failuresInWindow, graceEndsAt, isLocked, pruneFailures, unlockTime, type OfflinePolicy } from "./policy";
import { readCredentialRecord, type DeviceRecord, type FailureGuard, type OfflineCredentialRecord } from "./records";
import { CARD_PREFIX, createSealedMeta, PASSKEY_COUNTER_PREFIX } from "./sealed-meta";
import type { AttemptResult, RememberInput } from "./vault";
import { verifyOfflineSecret } from "./verifier";

const CARD_GUARD = "guard:nfc:*";
const cardKey = (staffUid: string) => CARD_PREFIX + staffUid;
const cardId = (staffUid: string) => `card:${staffUid}`;
const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

export interface VaultKeysContext {
  meta: () => Promise<ReturnType<typeof createSealedMeta>>;
  tick: (guardIds?: readonly string[]) => Promise<{ now: number; device: DeviceRecord | null; guards: Map<string, FailureGuard> }>;
  guards: KeyValueStore;
  devicePolicy: () => Promise<OfflinePolicy>;
  keys: () => Promise<DeviceKeys>;
  arm: (input: RememberInput, guardId: string) => Promise<OfflineCredentialRecord | null>;
  markContact: (atMs?: number) => Promise<void>;
  inTurn: <A extends unknown[], R>(operation: (...args: A) => Promise<R>) => (...args: A) => Promise<R>;
  /** The timers of a check's deadline. */
  timers: Scheduler;
}

export function createVaultKeys(context: VaultKeysContext) {
  const { meta, guards } = context;

  async function readCard(staffUid: string): Promise<OfflineCredentialRecord | "absent" | "unreadable"> {
    const opened = await (await meta()).read(cardKey(staffUid), cardId(staffUid));
    if (opened.state !== "open") return opened.state;
    const record = readCredentialRecord(opened.value);
    return record && record.staffUid === staffUid && record.method === "nfc" ? record : "unreadable";
  }

  async function knownCardStaffUids(): Promise<string[]> {
    return (await (await meta()).keys(CARD_PREFIX)).map((key) => key.slice(CARD_PREFIX.length));
  }

  async function forgetCard(staffUid: string): Promise<void> {
    await (await meta()).remove(cardKey(staffUid));
  }

  /** Every readable card; the ones that no longer open here are deleted. */
  async function cards(): Promise<OfflineCredentialRecord[]> {
    const found: OfflineCredentialRecord[] = [];
    for (const staffUid of await knownCardStaffUids()) {
      const record = await readCard(staffUid);
      if (typeof record === "string") await forgetCard(staffUid);
      else found.push(record);
    }
    return found;
  }

  async function attemptCard(presented: string): Promise<AttemptResult> {
    const stored = await cards();
    if (stored.length === 0) return { kind: "unknown_here" };
    const device = await context.devicePolicy();
    const { now, device: deviceRecord, guards: read } = await context.tick(["nfc:*"]);
    const guard = read.get("nfc:*")!;
    const policies = stored.map((record) => effectivePolicy(record.policy, device));
    const enabled = stored.filter((_, i) => policies[i]!.enabled);
    if (enabled.length === 0) return { kind: "disabled" };
    const live = enabled.filter((record) => {
      const policy = effectivePolicy(record.policy, device);
      return now < graceEndsAt(deviceRecord?.lastServerContactMs ?? record.createdAtMs, policy);
    });
    if (live.length === 0) {
      const policy = effectivePolicy(enabled[0]!.policy, device);
      const lastServerContactMs = deviceRecord?.lastServerContactMs ?? enabled[0]!.createdAtMs;
      return { kind: "expired", lastServerContactMs, expiredAtMs: graceEndsAt(lastServerContactMs, policy), graceHours: policy.graceHours };
    }
    // The stricter lockout of the cards still in grace.
    const policy = live.reduce((stricter, record) => effectivePolicy(record.policy, stricter), device);
    if (isLocked(failuresInWindow(guard.failures, now, policy).length, policy)) {
      return { kind: "locked_out", retryAtMs: unlockTime(guard.failures, now, policy) };
    }
    // Counted before anything is derived: an attempt cut short still costs one try.
    const counted = { failures: pruneFailures([...guard.failures, now], now, policy), observedAtMs: now };
    await guards.put(CARD_GUARD, counted);
    const matching = async (): Promise<OfflineCredentialRecord | null> => {
      const keys = await context.keys();
      for (const record of live) {
        const salt = fromBase64(record.salt);
        const verifier = fromBase64(record.verifier);
        if (!salt || !verifier) continue;
        if (await verifyOfflineSecret({ secret: presented, salt, verifier, iterations: record.iterations, pepper: keys.pepper })) return record;
      }
      return null;
    };
    let match: OfflineCredentialRecord | null;
    try {
      match = await withinCheckDeadline(matching(), context.timers);
    } catch (error) {
      await guards.put(CARD_GUARD, { ...guard, observedAtMs: now });
      return error instanceof CheckTimedOutError ? { kind: "timed_out" } : { kind: "unavailable", error: errorText(error) };
    }
    if (match) {
      await guards.put(CARD_GUARD, { failures: [], observedAtMs: now });
      await (await meta()).write(cardKey(match.staffUid), cardId(match.staffUid), { ...match, lastSuccessAtMs: now });
      return { kind: "ok", staffUid: match.staffUid, method: "nfc", atMs: now };
    }
    return { kind: "wrong_secret", attemptsRemaining: attemptsRemaining(failuresInWindow(counted.failures, now, policy).length, policy) };
  }

  const counterKey = (id: string) => PASSKEY_COUNTER_PREFIX + id;
  const counterId = (id: string) => `passkey:${id}`;

  async function passkeyCounter(id: string): Promise<number> {
    const opened = await (await meta()).read(counterKey(id), counterId(id));
    if (opened.state !== "open") return 0;
    const value = opened.value as { v?: unknown; counter?: unknown } | null;
    return value?.v === 1 && typeof value.counter === "number" && Number.isSafeInteger(value.counter) && value.counter >= 0 ? value.counter : 0;
  }

  return {
    /** Keeps the card of a staff member whose online sign-in by card the server accepted. */
    rememberCard: context.inTurn(async (input: { staffUid: string; cardId: string; policy?: unknown; atMs?: number }) => {
      const record = await context.arm({ staffUid: input.staffUid, method: "nfc", secret: input.cardId, policy: input.policy, atMs: input.atMs }, "nfc:*");
      if (record === null) await forgetCard(input.staffUid);
      else await (await meta()).write(cardKey(input.staffUid), cardId(input.staffUid), record);
      await context.markContact(record?.createdAtMs ?? input.atMs);
    }),
    attemptCard: context.inTurn(attemptCard),
    forgetCard: context.inTurn(forgetCard),
    cardArmedAtMs: context.inTurn(async (staffUid: string) => {
      const record = await readCard(staffUid);
      return typeof record === "string" ? null : record.createdAtMs;
    }),
    knownCardStaffUids: context.inTurn(knownCardStaffUids),
    /** Whether a passkey may open the till offline: the same grace and switch as every offline sign-in. */
    passkeyReadiness: context.inTurn(async (): Promise<"ok" | "disabled" | "expired"> => {
      const policy = await context.devicePolicy();
      if (!policy.enabled) return "disabled";
      const { now, device } = await context.tick();
      const contact = device?.lastServerContactMs ?? null;
      return contact !== null && now < graceEndsAt(contact, policy) ? "ok" : "expired";
    }),
    passkeyCounter: context.inTurn(passkeyCounter),
    /** Stores a passkey's signature counter when it is larger than the one held: a replayed assertion never lowers it. */
    notePasskeyCounter: context.inTurn(async (id: string, counter: number): Promise<boolean> => {
      if (!Number.isSafeInteger(counter) || counter < 0 || counter <= (await passkeyCounter(id))) return false;
      await (await meta()).write(counterKey(id), counterId(id), { v: 1, counter });
      return true;
    }),
  };
}

export type VaultKeys = ReturnType<typeof createVaultKeys>;
