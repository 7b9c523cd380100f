import { shopBearer, type Caller } from "../auth.js";
import { CLOUD_DEVICE } from "../demo-seed.js";
import { field, isAnswer, ok, refuse, stringField, type Context, type Route } from "../http.js";
import { newUid } from "../ids.js";
import { clearWrongPins, noteWrongPin, pinVerdict, type LockoutPolicy } from "../pin-lockout.js";
import { hashSecret, secretMatches } from "../secrets.js";
import { appendEvents } from "../sync-log.js";
import { signToken } from "../tokens.js";
import type { StaffMember, Tenant } from "../world.js";
import { refusal } from "./answer.js";

const ATTESTATION_SECONDS = 12 * 3600;
const PIN = /^[0-9]+$/;

const numberSetting = (tenant: Tenant, key: string, fallback: number) => {
  const value = tenant.staffAuthSettings[key];
  return typeof value === "number" ? value : fallback;
};

// The offline policy of a sign-in, as the shop's settings hold it.
const offlinePolicy = (tenant: Tenant) => ({
  enabled: tenant.staffAuthSettings.offlineUnlockEnabled !== false,
  graceHours: numberSetting(tenant, "offlineGraceHours", 72),
  maxFailedAttempts: numberSetting(tenant, "maxFailedAttempts", 5),
  lockoutMinutes: numberSetting(tenant, "lockoutMinutes", 5),
});

/** `pin` is the PIN the staff member signed in with, judged against the shop's PIN length; other methods give none. */
export function signIn(ctx: Context, caller: Caller & { tenant: Tenant }, staff: StaffMember, method: string, pin: string | null = null) {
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
  return ok({
    staffUid: staff.uid,
    staffName: staff.name,
    role: staff.role,
    method,
    session: { uid: session.uid, startedAt: session.startedAt },
    sessionIdleMinutes: numberSetting(caller.tenant, "sessionIdleMinutes", 0),
    offlinePolicy: offlinePolicy(caller.tenant),
    pinBelowMinimum: pin !== null && pin.length < numberSetting(caller.tenant, "pinLength", 6),
    attestation,
  });
}

// The lockout as the settings hold it; a value that is no whole number of at least 0 takes the default.
const lockoutPolicy = (tenant: Tenant): LockoutPolicy => {
  const whole = (key: string) => {
    const value = numberSetting(tenant, key, 5);
    return Number.isFinite(value) && value >= 0 ? Math.floor(value) : 5;
  };
  return { maxFailedAttempts: whole("maxFailedAttempts"), lockoutMinutes: whole("lockoutMinutes") };
};

/** `attemptsRemaining` is given when the shop locks after wrong PINs and the staff member is known. */
const wrongPin = (attemptsRemaining: number | null = null) =>
  refuse(401, "invalid_pin", {
    messageEn: "The PIN is not right.",
    messageAr: "الرمز السري غير صحيح.",
    ...(attemptsRemaining === null ? {} : { attemptsRemaining }),
  });

const lockedOut = (retryAtMs: number, now: number) => {
  const minutes = Math.max(1, Math.ceil((retryAtMs - now) / 60_000));
  return refuse(429, "staff_locked_out", {
    retryAfterMinutes: minutes,
    lockedUntil: new Date(retryAtMs).toISOString(),
    messageEn: `Sign-in is locked. Try again in ${minutes} minutes.`,
    messageAr: `الدخول مقفل. حاول مرة أخرى بعد ${minutes} دقيقة.`,
  });
};

// A failed attempt enters the shop's log, so every till's offline lockout counts it too.
function journalFailure(ctx: Context, caller: Caller & { tenant: Tenant }, subject: string, staffUid: string | null) {
  const uid = newUid();
  const row = {
    uid, tenant_id: caller.tenant.uid, staff_uid: staffUid, method: "pin", identifier: subject, device_uid: caller.dev ?? null,
    success: 0, ip: null, offline: 0, created_at: new Date().toISOString(),
  };
  const outcome = appendEvents(caller.tenant, CLOUD_DEVICE, [
    { eventId: newUid(), tableName: "staff_login_attempts", action: "insert", rowUid: uid, payload: row },
  ]);
  if (outcome.applied > 0) ctx.double.realtime.announce(caller.tenant.uid, CLOUD_DEVICE, outcome.latestVersion);
}

function login(ctx: Context) {
  const caller = shopBearer(ctx);
  if (isAnswer(caller)) return caller;
  const staffUid = stringField(ctx.body, "staffUid");
  const pin = stringField(ctx.body, "pin");
  const staff = caller.tenant.staff.find((s) => s.uid === staffUid && s.isActive);
  // Failures are counted for known staff only, so made-up ids cannot grow the count without bound.
  const policy = lockoutPolicy(caller.tenant);
  const now = Date.now();
  const before = staff ? pinVerdict(caller.tenant, staff.uid, policy, now) : null;
  if (before?.kind === "locked") return lockedOut(before.retryAtMs, now);
  if (!staff || !secretMatches(pin, staff.pinHash)) {
    journalFailure(ctx, caller, staffUid, staff ? staff.uid : null);
    if (!staff) return wrongPin();
    const after = noteWrongPin(caller.tenant, staff.uid, policy, now);
    return after.kind === "locked" ? lockedOut(after.retryAtMs, now) : wrongPin(after.attemptsRemaining);
  }
  clearWrongPins(caller.tenant, staff.uid);
  // The right PIN is not enough when the shop asks for a code as well (otp/request, then login/second-step).
  if (caller.tenant.staffAuthSettings.requireSecondStep === true) return refuse(403, "second_step_required");
  return signIn(ctx, caller, staff, "pin", pin);
}

function ownerLogin(ctx: Context) {
  const caller = shopBearer(ctx);
  if (isAnswer(caller)) return caller;
  const pin = stringField(ctx.body, "pin");
  const staff = caller.tenant.staff.find((s) => s.role === "owner" && s.isActive && secretMatches(pin, s.pinHash));
  return staff ? signIn(ctx, caller, staff, "owner_pin", pin) : wrongPin();
}

// Sets a staff member's PIN: digits only, at least the shop's PIN length.
function setCredentials(ctx: Context) {
  const caller = shopBearer(ctx);
  if (isAnswer(caller)) return caller;
  const staff = caller.tenant.staff.find((s) => s.uid === stringField(ctx.body, "staffUid"));
  if (!staff) return refusal(404, "staff_not_found", "No such staff member.", "لا يوجد موظف بهذا المعرّف.");
  if (stringField(ctx.body, "method") !== "pin") {
    return refusal(400, "method_not_supported", "Only a PIN can be set here.", "لا يُعيَّن هنا إلا رمز سري.");
  }
  const pin = stringField(ctx.body, "secret");
  if (!PIN.test(pin) || pin.length > 32) {
    return refusal(400, "invalid_pin_format", "A PIN is digits only, 32 at the most.", "الرمز السري أرقام فقط، ٣٢ رقماً على الأكثر.");
  }
  const digits = numberSetting(caller.tenant, "pinLength", 6);
  if (pin.length < digits) {
    return refusal(400, "pin_too_short", `The PIN needs at least ${digits} digits.`, `يجب ألا يقل الرمز السري عن ${digits} أرقام.`);
  }
  staff.pinHash = hashSecret(pin);
  return ok({ ok: true });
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
  { method: "PUT", path: "/api/staff-auth/credentials", handler: setCredentials },
  { method: "POST", path: "/api/staff-auth/login", handler: login },
  { method: "POST", path: "/api/staff-auth/login/owner", handler: ownerLogin },
  { method: "POST", path: "/api/staff-auth/logout", handler: logout },
  { method: "GET", path: "/api/staff-auth/sessions", handler: sessions },
];
