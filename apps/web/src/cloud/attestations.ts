import { readAttestation, type Attestation } from "./claims";
import { readJson, writeJson, type StorageLike } from "./storage";

export const ATTESTATIONS_KEY = "wendrilo.session.attestations.v1";
const MAX_KEPT = 100;
const KEEP_AFTER_EXPIRY_MS = 1_209_600_000;

export function storedAttestations(store: StorageLike | null): string[] {
  const value = readJson(store, ATTESTATIONS_KEY);
  return Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === "string") : [];
}

// Oldest first; unreadable entries and those long expired are dropped on every add.
export function addAttestation(store: StorageLike | null, token: string, now = Date.now()): void {
  const kept = storedAttestations(store).filter((entry) => {
    if (entry === token) return false;
    const attestation = readAttestation(entry);
    return attestation !== null && attestation.expiresAt >= now - KEEP_AFTER_EXPIRY_MS;
  });
  writeJson(store, ATTESTATIONS_KEY, [...kept, token].slice(-MAX_KEPT));
}

export interface StaffIdentity {
  uid: string;
  sessionUid: string;
  tenantUid: string;
}

// The newest stored attestation of exactly this staff session.
export function attestationFor(store: StorageLike | null, staff: StaffIdentity | null): Attestation | null {
  if (!staff) return null;
  const list = storedAttestations(store);
  for (let i = list.length - 1; i >= 0; i--) {
    const attestation = readAttestation(list[i]!);
    if (attestation && attestation.ses === staff.sessionUid && attestation.stf === staff.uid && attestation.ten === staff.tenantUid) {
      return attestation;
    }
  }
  return null;
}
