import { shopBearer, type Caller } from "../auth.js";
import { field, isAnswer, ok, refuse, stringField, type Context, type Route } from "../http.js";
import { newUid } from "../ids.js";
import { secretMatches } from "../secrets.js";
import { signToken } from "../tokens.js";
import type { StaffMember, Tenant } from "../world.js";

const ATTESTATION_SECONDS = 12 * 3600;

export function signIn(ctx: Context, caller: Caller & { tenant: Tenant }, staff: StaffMember, method: string) {
  const now = new Date();
  const session = { uid: newUid(now.getTime()), staffUid: staff.uid, deviceUid: caller.dev ?? null, startedAt: now.toISOString(), endedAt: null };
  caller.tenant.staffSessions.push(session);
  const iat = Math.floor(now.getTime() / 1000);
  const attestation = signToken(ctx.double.secret, {
    typ: "staff_attestation",
    ten: caller.tenant.uid,
    dev: caller.dev ?? null,
    stf: staff.uid,
    ses: session.uid,
    iat,
    exp: iat + ATTESTATION_SECONDS,
  });
  const settings = caller.tenant.staffAuthSettings;
  return ok({
    staffUid: staff.uid,
    staffName: staff.name,
    role: staff.role,
    method,
    session: { uid: session.uid, startedAt: session.startedAt },
    sessionIdleMinutes: settings.sessionIdleMinutes,
    offlinePolicy: settings.offlinePolicy,
    pinBelowMinimum: false,
    attestation,
  });
}

const wrongPin = () =>
  refuse(401, "invalid_pin", { messageEn: "The PIN is not right.", messageAr: "الرمز السري غير صحيح." });

function login(ctx: Context) {
  const caller = shopBearer(ctx);
  if (isAnswer(caller)) return caller;
  const staff = caller.tenant.staff.find((s) => s.uid === stringField(ctx.body, "staffUid") && s.isActive);
  if (!staff || !secretMatches(stringField(ctx.body, "pin"), staff.pinHash)) return wrongPin();
  return signIn(ctx, caller, staff, "pin");
}

function ownerLogin(ctx: Context) {
  const caller = shopBearer(ctx);
  if (isAnswer(caller)) return caller;
  const pin = stringField(ctx.body, "pin");
  const staff = caller.tenant.staff.find((s) => s.role === "owner" && s.isActive && secretMatches(pin, s.pinHash));
  return staff ? signIn(ctx, caller, staff, "owner_pin") : wrongPin();
}

function logout(ctx: Context) {
  const caller = shopBearer(ctx);
  if (isAnswer(caller)) return caller;
  const session = caller.tenant.staffSessions.find((s) => s.uid === stringField(ctx.body, "sessionUid"));
  if (session && !session.endedAt) session.endedAt = new Date().toISOString();
  return ok({ ok: true });
}

function sessions(ctx: Context) {
  const caller = shopBearer(ctx);
  return isAnswer(caller) ? caller : ok({ sessions: caller.tenant.staffSessions });
}

function readSettings(ctx: Context) {
  const caller = shopBearer(ctx);
  return isAnswer(caller) ? caller : ok(caller.tenant.staffAuthSettings);
}

// Only the settings the shop has are changed, and only to a value of the same kind.
function writeSettings(ctx: Context) {
  const caller = shopBearer(ctx);
  if (isAnswer(caller)) return caller;
  const settings = caller.tenant.staffAuthSettings;
  for (const key of Object.keys(settings)) {
    const value = field(ctx.body, key);
    if (value === undefined) continue;
    if (typeof value !== typeof settings[key]) return refuse(400, "invalid_setting", { key });
    settings[key] = value;
  }
  return ok(settings);
}

export const staffAuthRoutes: Route[] = [
  { method: "GET", path: "/api/staff-auth/settings", handler: readSettings },
  { method: "PUT", path: "/api/staff-auth/settings", handler: writeSettings },
  { method: "POST", path: "/api/staff-auth/login", handler: login },
  { method: "POST", path: "/api/staff-auth/login/owner", handler: ownerLogin },
  { method: "POST", path: "/api/staff-auth/logout", handler: logout },
  { method: "GET", path: "/api/staff-auth/sessions", handler: sessions },
];
