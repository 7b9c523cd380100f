import type { CloudTokens } from "../schemas";
import { readJson, removeKey, writeJson, type SessionStores } from "../storage";
import type { StaffRecord } from "./state";

export const TOKENS_KEY = "wendrilo.session.tokens.v1";
export const STAFF_KEY = "wendrilo.session.staff.v1";

// Tokens are read back only when both are strings, as they were stored.
export function readStoredTokens(stores: SessionStores): CloudTokens | null {
  const value = readJson(stores.local, TOKENS_KEY) as Partial<CloudTokens> | null;
  if (typeof value?.accessToken !== "string" || typeof value.refreshToken !== "string") return null;
  return value as CloudTokens;
}

export function writeStoredTokens(stores: SessionStores, tokens: CloudTokens): void {
  writeJson(stores.local, TOKENS_KEY, tokens);
}

export function readStoredStaff(stores: SessionStores): StaffRecord | null {
  const value = readJson(stores.session, STAFF_KEY) as Record<string, unknown> | null;
  if (!value) return null;
  const { uid, name, role, sessionUid, tenantUid } = value;
  const texts = [uid, name, role, sessionUid, tenantUid].every((field) => typeof field === "string");
  return texts && tenantUid !== "" ? ({ uid, name, role, sessionUid, tenantUid } as StaffRecord) : null;
}

export function writeStoredStaff(stores: SessionStores, staff: StaffRecord): void {
  writeJson(stores.session, STAFF_KEY, staff);
}

export function forgetStoredStaff(stores: SessionStores): void {
  removeKey(stores.session, STAFF_KEY);
}

export function forgetStoredTokens(stores: SessionStores): void {
  removeKey(stores.local, TOKENS_KEY);
}
