import { readAccessClaims } from "../claims";
import type { CloudTokens } from "../schemas";

export interface StaffRecord {
  uid: string;
  name: string;
  role: string;
  sessionUid: string;
  tenantUid: string;
}

export interface SessionState {
  status: "loading" | "signed_out" | "needs_tenant" | "ready";
  tokens: CloudTokens | null;
  accountUid: string | null;
  tenantId: string | null;
  deviceId: string | null;
  role: string | null;
  staff: StaffRecord | null;
  signedOutReason: null | "expired" | "revoked";
}

export type SessionAction =
  | { type: "restored" | "cloud_signed_in" | "tokens_rotated"; tokens: CloudTokens | null; staff: StaffRecord | null }
  | { type: "cloud_signed_out" | "session_expired" | "device_revoked" | "staff_signed_out" }
  | { type: "staff_signed_in"; staff: StaffRecord };

const SIGNED_OUT: SessionState = {
  status: "signed_out",
  tokens: null,
  accountUid: null,
  tenantId: null,
  deviceId: null,
  role: null,
  staff: null,
  signedOutReason: null,
};

export const LOADING: SessionState = { ...SIGNED_OUT, status: "loading" };

export function sessionFrom(tokens: CloudTokens | null, staff: StaffRecord | null): SessionState {
  if (!tokens) return SIGNED_OUT;
  const claims = readAccessClaims(tokens.accessToken);
  if (!claims) return { ...SIGNED_OUT, signedOutReason: "expired" };
  return {
    status: claims.ten ? "ready" : "needs_tenant",
    tokens,
    accountUid: claims.sub,
    tenantId: claims.ten,
    deviceId: claims.dev,
    role: claims.rol,
    staff: staff && claims.ten && staff.tenantUid === claims.ten ? staff : null,
    signedOutReason: null,
  };
}

export function sessionReducer(state: SessionState, action: SessionAction): SessionState {
  switch (action.type) {
    case "restored":
    case "cloud_signed_in":
    case "tokens_rotated":
      return sessionFrom(action.tokens, action.staff);
    case "cloud_signed_out":
      return SIGNED_OUT;
    case "session_expired":
      // A revoked device stays revoked; a later stale token must not soften it.
      return state.signedOutReason === "revoked" ? state : { ...SIGNED_OUT, signedOutReason: "expired" };
    case "device_revoked":
      return { ...SIGNED_OUT, signedOutReason: "revoked" };
    case "staff_signed_in":
      return state.status === "ready" && action.staff.tenantUid === state.tenantId ? { ...state, staff: action.staff } : state;
    case "staff_signed_out":
      return { ...state, staff: null };
  }
}
