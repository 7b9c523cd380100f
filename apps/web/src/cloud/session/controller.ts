import { addAttestation, ATTESTATIONS_KEY, attestationFor } from "../attestations";
import { cloudBaseUrl } from "../base-url";
import { readAccessClaims } from "../claims";
import { createApiClient, type ApiClient } from "../client";
import type { FetchLike } from "../core";
import type { DevicePurge, EraseState } from "../../local-db/purge";
import type { ApiError } from "../errors";
import { watchMessage, withHeader } from "../fetch-watchers";
import type { HardwareIdCell } from "../hardware-id";
import { loadInstallationId } from "../installation-id";
import type { CloudTokens } from "../schemas";
import { removeKey, type SessionStores } from "../storage";
import type { SessionAction, StaffRecord } from "./state";
import {
  forgetStoredStaff,
  forgetStoredTokens,
  readStoredStaff,
  readStoredTokens,
  writeStoredStaff,
  writeStoredTokens,
} from "./stored";

export interface StaffSessionEnd {
  sessionUid: string;
  tenantUid: string;
  reason: "logout";
  endedAt: number;
}

export type StaffSessionRecorder = (end: StaffSessionEnd) => void | Promise<void>;

export interface StaffSignInRecord {
  uid: string;
  name: string;
  role: string;
  sessionUid: string;
  attestation?: string | null;
}

export interface SessionControllerDeps {
  stores: SessionStores;
  purge: DevicePurge;
  dispatch: (action: SessionAction) => void;
  onPhoneGate: (on: boolean) => void;
  onEraseState: (state: EraseState) => void;
  client?: ApiClient;
  /** The machine's fingerprint, once the host has read it; calls go without one until then. */
  hardwareId?: Pick<HardwareIdCell, "current">;
}

// The session's moving parts outside React: the current tokens and staff member
// (read synchronously by every call the client makes), storage and the revoked-device road.
export function createSessionController(deps: SessionControllerDeps) {
  const { stores, dispatch } = deps;
  let tokens: CloudTokens | null = null;
  let staff: StaffRecord | null = null;
  let revoked = false;
  let recorder: StaffSessionRecorder | null = null;

  const tenantOf = (t: CloudTokens | null) => (t ? (readAccessClaims(t.accessToken)?.ten ?? null) : null);

  function forgetSession(): void {
    tokens = null;
    staff = null;
    forgetStoredTokens(stores);
    forgetStoredStaff(stores);
  }

  function recordSessionEnd(ended: StaffRecord): void {
    const end: StaffSessionEnd = { sessionUid: ended.sessionUid, tenantUid: ended.tenantUid, reason: "logout", endedAt: Date.now() };
    if (!recorder) {
      console.warn(
        "wendrilo: a staff session ended and nothing was registered to record it in the till's own database, so the shop's shift report may show it with no close time",
      );
      return;
    }
    const record = recorder;
    void Promise.resolve()
      .then(() => record(end))
      .catch((error: unknown) => console.error("wendrilo: recording the end of a staff session failed", error));
  }

  async function reportDeviceRevoked(): Promise<void> {
    if (revoked) return;
    revoked = true;
    const tenantId = tenantOf(tokens);
    forgetSession();
    removeKey(stores.local, ATTESTATIONS_KEY);
    dispatch({ type: "device_revoked" });
    deps.onEraseState("pending");
    try {
      let result: { replicaErasure?: string };
      try {
        result = await deps.purge.purgeRevokedDevice({ tenantId });
      } catch (error) {
        if (tenantId) await deps.purge.recordOwedErase(tenantId);
        throw error;
      }
      const erasure = result.replicaErasure;
      deps.onEraseState(erasure === "erased" || erasure === "no_shop" ? erasure : "owed");
    } catch (error) {
      console.error("wendrilo: clearing a disabled device failed", error);
      deps.onEraseState("owed");
    }
  }

  function onUnauthorized(error: ApiError): Promise<void> | void {
    if (error.code === "device_revoked" || revoked) return reportDeviceRevoked();
    forgetSession();
    dispatch({ type: "session_expired" });
  }

  async function signOutStaff(): Promise<void> {
    const ended = staff;
    staff = null;
    forgetStoredStaff(stores);
    dispatch({ type: "staff_signed_out" });
    if (!ended) return;
    recordSessionEnd(ended);
    await client.staffAuth.logout(ended.sessionUid).catch(() => {});
  }

  const fingerprint = () => deps.hardwareId?.current() ?? "";
  let installationId: string | null = null;
  const installation = () => (installationId ??= loadInstallationId(stores.local));

  // From the inside out: fingerprint, installation id, then the two watchers.
  const platformFetch: FetchLike = (input, init) => globalThis.fetch(input, init);
  const fetch = watchMessage(
    watchMessage(
      withHeader(withHeader(platformFetch, "x-device-fingerprint", fingerprint), "x-installation-id", installation),
      403,
      "staff_session_invalid",
      () => void signOutStaff(),
    ),
    401,
    "device_revoked",
    () => void reportDeviceRevoked(),
  );

  const client =
    deps.client ??
    createApiClient({
      baseUrl: cloudBaseUrl(),
      fetch,
      getTokens: () => tokens,
      getStaffSession: () => attestationFor(stores.local, staff)?.token ?? null,
      onTokensRefreshed: (fresh) => {
        tokens = fresh;
        writeStoredTokens(stores, fresh);
        dispatch({ type: "tokens_rotated", tokens: fresh, staff });
      },
      onUnauthorized,
      onForbidden: (code) => {
        if (code === "phone_verification_required") deps.onPhoneGate(true);
      },
    });

  return {
    client,
    start(): Promise<void> {
      tokens = readStoredTokens(stores);
      staff = readStoredStaff(stores);
      if (staff && staff.tenantUid !== tenantOf(tokens)) {
        forgetStoredStaff(stores);
        staff = null;
      }
      dispatch({ type: "restored", tokens, staff });
      return deps.purge
        .settleOwedErasures()
        .catch((error: unknown) => console.error("wendrilo: an owed erase of a disabled device's data is still owed", error));
    },
    signInCloud(fresh: CloudTokens): void {
      revoked = false;
      tokens = fresh;
      staff = null;
      writeStoredTokens(stores, fresh);
      forgetStoredStaff(stores);
      dispatch({ type: "cloud_signed_in", tokens: fresh, staff: null });
    },
    adoptTokens(fresh: CloudTokens): void {
      tokens = fresh;
      writeStoredTokens(stores, fresh);
      if (staff && staff.tenantUid !== tenantOf(fresh)) {
        staff = null;
        forgetStoredStaff(stores);
      }
      dispatch({ type: "tokens_rotated", tokens: fresh, staff });
    },
    async signOutCloud(): Promise<void> {
      const old = tokens;
      const ended = staff;
      forgetSession();
      dispatch({ type: "cloud_signed_out" });
      if (ended) recordSessionEnd(ended);
      if (old) await client.auth.logout(old.refreshToken).catch(() => {});
    },
    signInStaff(record: StaffSignInRecord): void {
      const tenantUid = tenantOf(tokens);
      if (!tenantUid) return;
      if (typeof record.attestation === "string") addAttestation(stores.local, record.attestation);
      staff = { uid: record.uid, name: record.name, role: record.role, sessionUid: record.sessionUid, tenantUid };
      writeStoredStaff(stores, staff);
      dispatch({ type: "staff_signed_in", staff });
    },
    signOutStaff,
    registerStaffSessionEnd(next: StaffSessionRecorder): () => void {
      recorder = next;
      return () => {
        if (recorder === next) recorder = null;
      };
    },
    reportDeviceRevoked,
  };
}

export type SessionController = ReturnType<typeof createSessionController>;
