import { randomBytes } from "node:crypto";
import { adminAuthMethodsSchema, codeSentSchema, pinResetSchema } from "@wendrilo/web/cloud/contract/account";
import { okSchema } from "@wendrilo/web/cloud/contract/common";
import { passkeyListSchema, passkeyOptionsSchema, passkeySchema } from "@wendrilo/web/cloud/contract/passkeys";
import type { Context } from "../http.js";
import { newUid } from "../ids.js";
import { hashSecret } from "../secrets.js";
import { areasOf } from "./area-state.js";
import { signIn } from "./staff-auth.js";
import { forShop, invalidBody, notFound, record, refusal, reply, route, text, type ShopCaller } from "./answer.js";

// Staff sign-in beyond the PIN: one-time codes, the owner's PIN reset, passkeys; and which
// sign-in methods the shop's owner allows. Codes are never sent anywhere: a test reads them.
const staffOf = (caller: ShopCaller, uid: string) => caller.tenant.staff.find((s) => s.uid === uid && s.isActive);
const CODE_SECONDS = 600;

function codeFor(caller: ShopCaller, purpose: string, staffUid: string) {
  const code = String(randomBytes(4).readUInt32BE() % 1_000_000).padStart(6, "0");
  areasOf(caller.tenant).staffCodes[`${purpose}:${staffUid}`] = { code, expiresAt: Date.now() + CODE_SECONDS * 1000 };
  return reply(codeSentSchema, { sent: true, channel: "phone", masked: "***001", expiresIn: CODE_SECONDS });
}

function takeCode(caller: ShopCaller, purpose: string, staffUid: string, code: string): boolean {
  const codes = areasOf(caller.tenant).staffCodes;
  const found = codes[`${purpose}:${staffUid}`];
  if (!found || found.expiresAt <= Date.now() || found.code !== code) return false;
  delete codes[`${purpose}:${staffUid}`];
  return true;
}

function otpRequest(ctx: Context, caller: ShopCaller) {
  const staffUid = text(record(ctx.body).staffUid);
  if (!staffOf(caller, staffUid)) return notFound("staff member", "موظف");
  return codeFor(caller, "otp", staffUid);
}

// The second step of a staff sign-in that asked for a code: the code sent by otp/request.
function secondStep(ctx: Context, caller: ShopCaller) {
  const body = record(ctx.body);
  const staff = staffOf(caller, text(body.staffUid));
  if (!staff || !takeCode(caller, "otp", staff.uid, text(body.code))) {
    return refusal(401, "invalid_code", "The code is not right or has expired.", "الرمز غير صحيح أو انتهت صلاحيته.");
  }
  return signIn(ctx, caller, staff, "otp");
}

const owner = (caller: ShopCaller) => caller.tenant.staff.find((s) => s.role === "owner" && s.isActive);

function pinResetRequest(ctx: Context, caller: ShopCaller) {
  const found = owner(caller);
  if (!found) return notFound("owner", "مالك");
  return codeFor(caller, "pin-reset", found.uid);
}

function pinResetConfirm(ctx: Context, caller: ShopCaller) {
  const body = record(ctx.body);
  const found = owner(caller);
  if (!found) return notFound("owner", "مالك");
  const pin = text(body.pin);
  if (!/^\d{4,8}$/.test(pin)) return invalidBody("pin");
  if (!takeCode(caller, "pin-reset", found.uid, text(body.code))) {
    return refusal(401, "invalid_code", "The code is not right or has expired.", "الرمز غير صحيح أو انتهت صلاحيته.");
  }
  found.pinHash = hashSecret(pin);
  return reply(pinResetSchema, { reset: true, staffUid: found.uid });
}

function passkeyOptions(ctx: Context, caller: ShopCaller) {
  const staff = staffOf(caller, text(record(ctx.body).staffUid));
  if (!staff) return notFound("staff member", "موظف");
  return reply(passkeyOptionsSchema, {
    challenge: randomBytes(32).toString("base64url"),
    rpId: String(ctx.headers.host ?? "127.0.0.1").split(":")[0]!,
    user: { id: staff.uid, name: staff.name, displayName: staff.name },
    timeout: 60_000,
  });
}

function registerPasskey(ctx: Context, caller: ShopCaller) {
  const body = record(ctx.body);
  const staff = staffOf(caller, text(body.staffUid));
  if (!staff) return notFound("staff member", "موظف");
  if (!text(body.credentialId)) return invalidBody("credentialId");
  const passkey = { uid: newUid(), staffUid: staff.uid, label: text(body.label) || "passkey", createdAt: new Date().toISOString(), lastUsedAt: null };
  areasOf(caller.tenant).passkeys.push(passkey);
  return reply(passkeySchema, passkey, 201);
}

function removePasskey(ctx: Context, caller: ShopCaller) {
  const areas = areasOf(caller.tenant);
  if (!areas.passkeys.some((p) => p.uid === ctx.params[0])) return notFound("passkey", "مفتاح مرور");
  areas.passkeys = areas.passkeys.filter((p) => p.uid !== ctx.params[0]);
  return reply(okSchema, { ok: true });
}

const METHODS = ["password", "otp", "passkey"];

function authMethodsOut(caller: ShopCaller) {
  const stored = areasOf(caller.tenant).settings.authMethods as Record<string, boolean>;
  const updatedAt = (areasOf(caller.tenant).settings.authMethodsAt as string | undefined) ?? null;
  return { methods: METHODS.map((key) => ({ key, enabled: stored[key] ?? false })), updatedAt };
}

function saveAuthMethods(ctx: Context, caller: ShopCaller) {
  if (caller.claims.rol !== "owner") return refusal(403, "owner_only", "Only the shop's owner can change sign-in methods.", "يمكن لمالك المتجر فقط تغيير طرق الدخول.");
  const methods = record(ctx.body).methods;
  if (!Array.isArray(methods)) return invalidBody("methods");
  const next = { ...(areasOf(caller.tenant).settings.authMethods as Record<string, boolean>) };
  for (const raw of methods) {
    const item = record(raw);
    if (!METHODS.includes(text(item.key)) || typeof item.enabled !== "boolean") return invalidBody("methods");
    next[text(item.key)] = item.enabled;
  }
  // A shop left with no way in would lock its own owner out.
  if (!Object.values(next).some(Boolean)) return refusal(409, "no_method_left", "At least one sign-in method must stay on.", "يجب أن تبقى طريقة دخول واحدة على الأقل.");
  areasOf(caller.tenant).settings.authMethods = next;
  areasOf(caller.tenant).settings.authMethodsAt = new Date().toISOString();
  return reply(adminAuthMethodsSchema, authMethodsOut(caller));
}

export const staffExtraRoutes = [
  route("POST", "/api/staff-auth/otp/request", forShop(otpRequest)),
  route("POST", "/api/staff-auth/login/second-step", forShop(secondStep)),
  route("POST", "/api/staff-auth/owner-pin-reset/request", forShop(pinResetRequest)),
  route("POST", "/api/staff-auth/owner-pin-reset/confirm", forShop(pinResetConfirm)),
  route("POST", "/api/staff-auth/passkeys/options", forShop(passkeyOptions)),
  route(
    "GET",
    "/api/staff-auth/passkeys",
    forShop((ctx, caller) => {
      const staffUid = ctx.query.get("staffUid");
      return reply(passkeyListSchema, { passkeys: areasOf(caller.tenant).passkeys.filter((p) => staffUid === null || p.staffUid === staffUid) });
    }),
  ),
  route("POST", "/api/staff-auth/passkeys", forShop(registerPasskey)),
  route("DELETE", "/api/staff-auth/passkeys/{x}", forShop(removePasskey)),
  route("GET", "/api/admin/auth-methods", forShop((_ctx, caller) => reply(adminAuthMethodsSchema, authMethodsOut(caller)))),
  route("PUT", "/api/admin/auth-methods", forShop(saveAuthMethods)),
  // The codes a staff member would receive, for tests.
  route("GET", "/__double/staff-codes", (ctx) => {
    const tenant = ctx.double.tenant(ctx.query.get("tenantUid"));
    return { status: 200, body: tenant ? areasOf(tenant).staffCodes : {} };
  }),
];
