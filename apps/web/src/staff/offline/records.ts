// The stored offline records as values: each is checked field by field where it is read back,
// and anything that fails a rule counts as unreadable.
import { normaliseOfflinePolicy, type OfflinePolicy } from "./policy";

export type OfflineMethod = "pin" | "password" | "nfc";
const METHODS: readonly string[] = ["pin", "password", "nfc"];

export interface OfflineCredentialRecord {
  v: 1;
  staffUid: string;
  method: OfflineMethod;
  salt: string;
  iterations: number;
  verifier: string;
  createdAtMs: number;
  lastSuccessAtMs: number | null;
  failures: number[];
  policy?: OfflinePolicy;
}

export interface DeviceRecord {
  v: 1;
  lastServerContactMs: number | null;
  observedAtMs: number;
}

export interface FailureGuard {
  failures: number[];
  observedAtMs: number;
}

type Fields = Record<string, unknown>;
const isObject = (value: unknown): value is Fields => typeof value === "object" && value !== null && !Array.isArray(value);
const isTime = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);
const isTimes = (value: unknown): value is number[] => Array.isArray(value) && value.every(isTime);
const isCount = (value: unknown) => typeof value === "number" && Number.isFinite(value) && value >= 0;

export const isOfflineMethod = (value: unknown): value is OfflineMethod => typeof value === "string" && METHODS.includes(value);

function readPolicy(value: unknown): OfflinePolicy | undefined | null {
  if (value === undefined) return undefined;
  if (!isObject(value) || typeof value.enabled !== "boolean") return null;
  const { graceHours, maxFailedAttempts, lockoutMinutes } = value;
  return [graceHours, maxFailedAttempts, lockoutMinutes].every(isCount) ? normaliseOfflinePolicy(value) : null;
}

export function readCredentialRecord(value: unknown): OfflineCredentialRecord | null {
  if (!isObject(value) || value.v !== 1) return null;
  const { staffUid, method, salt, iterations, verifier, createdAtMs, lastSuccessAtMs, failures } = value;
  const policy = readPolicy(value.policy);
  const valid =
    typeof staffUid === "string" && staffUid !== "" && isOfflineMethod(method) &&
    typeof salt === "string" && typeof verifier === "string" &&
    Number.isSafeInteger(iterations) && (iterations as number) > 0 &&
    isTime(createdAtMs) && (lastSuccessAtMs === null || isTime(lastSuccessAtMs)) && isTimes(failures) && policy !== null;
  if (!valid) return null;
  const record: OfflineCredentialRecord = {
    v: 1, staffUid, method, salt, verifier, iterations: iterations as number, createdAtMs, lastSuccessAtMs, failures,
  };
  return policy ? { ...record, policy } : record;
}

export function readDeviceRecord(value: unknown): DeviceRecord | null {
  if (!isObject(value) || value.v !== 1 || !isTime(value.observedAtMs)) return null;
  const contact = value.lastServerContactMs;
  return contact === null || isTime(contact) ? { v: 1, lastServerContactMs: contact, observedAtMs: value.observedAtMs } : null;
}

export function readGuard(value: unknown): FailureGuard {
  if (!isObject(value)) return { failures: [], observedAtMs: 0 };
  return {
    failures: Array.isArray(value.failures) ? value.failures.filter(isTime) : [],
    observedAtMs: isTime(value.observedAtMs) ? value.observedAtMs : 0,
  };
}
