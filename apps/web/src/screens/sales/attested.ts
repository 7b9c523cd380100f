import { storedAttestations } from "../../cloud/attestations";
import { readAttestation } from "../../cloud/claims";
import type { StorageLike } from "../../cloud/storage";

// Whether the staff member holds a stored attestation of this shop that covers the present moment.
export function attestedNow(store: StorageLike | null, tenantUid: string, staffUid: string, now = Date.now()): boolean {
  return storedAttestations(store).some((token) => {
    const attestation = readAttestation(token);
    return attestation !== null && attestation.stf === staffUid && attestation.ten === tenantUid && attestation.issuedAt <= now && now <= attestation.expiresAt;
  });
}
