import { describe, expect, it } from "vitest";
import { LOADING, sessionReducer, type SessionAction, type SessionState, type StaffRecord } from "./state";

function tokensWith(claims: Record<string, unknown> | string) {
  const middle = typeof claims === "string" ? claims : Buffer.from(JSON.stringify(claims)).toString("base64url");
  return { accessToken: `h.${middle}.s`, refreshToken: "r", expiresIn: 900 };
}

const staffOf = (tenantUid: string): StaffRecord => ({ uid: "S", name: "ليلى", role: "cashier", sessionUid: "ses", tenantUid });
const shop = tokensWith({ sub: "acc", ten: "T1", dev: "D", rol: "owner", exp: 1 });
const run = (...actions: SessionAction[]) => actions.reduce<SessionState>(sessionReducer, LOADING);

describe("session transitions", () => {
  it.each<[string, SessionAction[], Partial<SessionState>]>([
    ["no tokens", [{ type: "restored", tokens: null, staff: null }], { status: "signed_out", signedOutReason: null }],
    ["an unreadable token", [{ type: "restored", tokens: tokensWith("%%%"), staff: null }], { status: "signed_out", signedOutReason: "expired" }],
    ["a token without a shop", [{ type: "cloud_signed_in", tokens: tokensWith({ sub: "acc" }), staff: null }], { status: "needs_tenant", accountUid: "acc", tenantId: null }],
    ["a shop's token", [{ type: "restored", tokens: shop, staff: staffOf("T1") }], { status: "ready", tenantId: "T1", deviceId: "D", role: "owner", staff: staffOf("T1") }],
    ["a staff member of another shop", [{ type: "restored", tokens: shop, staff: staffOf("T2") }], { status: "ready", staff: null }],
    ["staff signing in before a shop is chosen", [{ type: "cloud_signed_in", tokens: tokensWith({ sub: "acc" }), staff: null }, { type: "staff_signed_in", staff: staffOf("T1") }], { staff: null }],
    ["staff signing in for another shop", [{ type: "restored", tokens: shop, staff: null }, { type: "staff_signed_in", staff: staffOf("T2") }], { staff: null }],
    ["staff signing out", [{ type: "restored", tokens: shop, staff: staffOf("T1") }, { type: "staff_signed_out" }], { status: "ready", staff: null, tokens: shop }],
    ["an expired session", [{ type: "restored", tokens: shop, staff: null }, { type: "session_expired" }], { status: "signed_out", signedOutReason: "expired", tokens: null }],
    ["expiry after revocation", [{ type: "restored", tokens: shop, staff: null }, { type: "device_revoked" }, { type: "session_expired" }], { status: "signed_out", signedOutReason: "revoked" }],
    ["signing out", [{ type: "restored", tokens: shop, staff: null }, { type: "cloud_signed_out" }], { status: "signed_out", signedOutReason: null }],
  ])("after %s", (_name, actions, expected) => {
    expect(run(...actions)).toMatchObject(expected);
  });
});
