import { bearer } from "../auth.js";
import type { Double, Grant } from "../double.js";
import { header, isAnswer, ok, refuse, stringField, type Context, type Route } from "../http.js";
import { isDeviceUid, newUid } from "../ids.js";
import { digest, secretMatches } from "../secrets.js";
import { DEFAULT_STAFF_AUTH_SETTINGS, type Tenant } from "../world.js";
import { deviceRevoked, refusal } from "./answer.js";
import { signInAnswer } from "./verification.js";

// The device a till signs in from is its installation id, so that its tokens'
// "dev" claim and its sync requests' device agree.
function deviceOf(ctx: Context, fallback?: string): string | undefined {
  const id = header(ctx, "x-installation-id");
  return isDeviceUid(id) ? id : fallback;
}

export function tenantAnswer(tenant: Tenant) {
  return {
    uid: tenant.uid,
    name: tenant.name,
    country: tenant.country,
    businessType: tenant.businessType,
    status: tenant.status,
    deletionScheduledAt: null,
    tillUrl: null,
  };
}

function login(ctx: Context) {
  const identifier = (stringField(ctx.body, "identifier") || stringField(ctx.body, "email")).trim().toLowerCase();
  const password = stringField(ctx.body, "password");
  const account = ctx.double.world.accounts.find((a) => a.email.toLowerCase() === identifier || a.phone === identifier);
  if (!account || !secretMatches(password, account.passwordHash)) {
    return refuse(401, "invalid_credentials", {
      messageEn: "The e-mail or password is not right.",
      messageAr: "البريد الإلكتروني أو كلمة المرور غير صحيحة.",
    });
  }
  return signInAnswer(ctx, account);
}

function refresh(ctx: Context) {
  const key = digest(stringField(ctx.body, "refreshToken"));
  const grant = ctx.double.world.refreshGrants[key];
  if (!grant) {
    return refusal(401, "invalid_refresh_token", "This sign-in has ended. Sign in again.", "انتهى تسجيل الدخول هذا. سجّل الدخول من جديد.");
  }
  delete ctx.double.world.refreshGrants[key];
  if (grant.expiresAt <= Date.now()) {
    return refusal(401, "refresh_expired", "This sign-in has expired. Sign in again.", "انتهت صلاحية تسجيل الدخول. سجّل الدخول من جديد.");
  }
  if (ctx.double.isRevoked(grant.ten, grant.dev)) return deviceRevoked();
  const { expiresAt: _, ...claims } = grant;
  return ok(ctx.double.issueTokens(claims));
}

function logout(ctx: Context) {
  delete ctx.double.world.refreshGrants[digest(stringField(ctx.body, "refreshToken"))];
  return ok({ ok: true });
}

function me(ctx: Context) {
  const caller = bearer(ctx);
  if (isAnswer(caller)) return caller;
  const account = ctx.double.world.accounts.find((a) => a.uid === caller.sub);
  if (!account) return refuse(401, "invalid_token");
  const memberships = ctx.double.world.memberships
    .filter((m) => m.accountUid === account.uid)
    .flatMap((m) => {
      const tenant = ctx.double.tenant(m.tenantUid);
      return tenant ? [{ uid: m.uid, tenantUid: m.tenantUid, role: m.role, tenant: tenantAnswer(tenant) }] : [];
    });
  return ok({
    account: {
      uid: account.uid,
      phone: account.phone,
      phoneVerifiedAt: account.phone ? "2024-01-01T00:00:00.000Z" : null,
      pendingPhone: null,
      email: account.email,
      emailVerifiedAt: account.emailVerified === false ? null : "2024-01-01T00:00:00.000Z",
      phoneVerificationRequired: account.phoneVerificationRequired ?? false,
      identities: [],
      name: account.name,
      preferredLanguage: account.preferredLanguage,
      isActive: true,
    },
    memberships,
  });
}

function tenantTokens(double: Double, grant: Grant, tenant: Tenant) {
  return ok({ tenant: tenantAnswer(tenant), tokens: double.issueTokens(grant) });
}

function selectTenant(ctx: Context) {
  const caller = bearer(ctx);
  if (isAnswer(caller)) return caller;
  const tenantUid = stringField(ctx.body, "tenantUid");
  const membership = ctx.double.world.memberships.find((m) => m.accountUid === caller.sub && m.tenantUid === tenantUid);
  const tenant = ctx.double.tenant(tenantUid);
  if (!membership || !tenant) {
    return refusal(403, "not_a_member", "This account is not a member of that shop.", "هذا الحساب ليس عضواً في ذلك المتجر.");
  }
  const dev = deviceOf(ctx, caller.dev);
  if (ctx.double.isRevoked(tenant.uid, dev)) return deviceRevoked();
  return tenantTokens(ctx.double, { sub: caller.sub, ten: tenant.uid, rol: membership.role, ...(dev ? { dev } : {}) }, tenant);
}

function createTenant(ctx: Context) {
  const caller = bearer(ctx);
  if (isAnswer(caller)) return caller;
  const name = stringField(ctx.body, "name").trim();
  const country = stringField(ctx.body, "country");
  if (!name || (country !== "SA" && country !== "EG")) {
    return refusal(400, "invalid_tenant", "A shop needs a name and a country, SA or EG.", "يحتاج المتجر إلى اسم وبلد: السعودية أو مصر.");
  }
  const tenant: Tenant = {
    uid: newUid(),
    name,
    country,
    businessType: stringField(ctx.body, "businessType") || "retail",
    status: "active",
    staffAuthSettings: { ...DEFAULT_STAFF_AUTH_SETTINGS },
    staff: [],
    staffSessions: [],
    revokedDevices: [],
    log: [],
  };
  ctx.double.world.tenants.push(tenant);
  ctx.double.world.memberships.push({ uid: newUid(), accountUid: caller.sub, tenantUid: tenant.uid, role: "owner" });
  const dev = deviceOf(ctx, caller.dev);
  return tenantTokens(ctx.double, { sub: caller.sub, ten: tenant.uid, rol: "owner", ...(dev ? { dev } : {}) }, tenant);
}

export const accountRoutes: Route[] = [
  { method: "POST", path: "/api/auth/login", handler: login },
  { method: "POST", path: "/api/auth/refresh", handler: refresh },
  { method: "POST", path: "/api/auth/logout", handler: logout },
  { method: "GET", path: "/api/auth/methods", handler: () => ok({ methods: ["password", "otp", "register"], social: [] }) },
  { method: "GET", path: "/api/auth/me", handler: me },
  { method: "POST", path: "/api/tenants/select", handler: selectTenant },
  { method: "POST", path: "/api/tenants", handler: createTenant },
];
