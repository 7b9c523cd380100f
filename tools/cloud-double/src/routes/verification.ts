import { bearer } from "../auth.js";
import { maskAddress, sendCode, takeCode } from "../codes.js";
import { header, isAnswer, ok, refuse, stringField, type Context, type Route } from "../http.js";
import { isDeviceUid, newUid } from "../ids.js";
import { hashSecret, randomToken } from "../secrets.js";
import type { Account } from "../world.js";

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const PHONE = /^\+?[0-9]{8,15}$/;
const MIN_PASSWORD = 8;

const wrongCode = () => refuse(400, "invalid_code", { messageEn: "The code is not right or has expired.", messageAr: "الرمز غير صحيح أو انتهت صلاحيته." });

function deviceOf(ctx: Context): { dev?: string } {
  const id = header(ctx, "x-installation-id");
  return isDeviceUid(id) ? { dev: id } : {};
}

const findAccount = (ctx: Context, identifier: string) => {
  const wanted = identifier.trim().toLowerCase();
  return ctx.double.world.accounts.find((a) => a.email.toLowerCase() === wanted || a.phone === identifier.trim());
};

// What a sign-in by password or code answers: tokens, or a second factor to pass first.
export function signInAnswer(ctx: Context, account: Account) {
  if (account.emailVerified === false) {
    return refuse(403, "email_not_verified", { messageEn: "Confirm your e-mail address first.", messageAr: "أكّد بريدك الإلكتروني أولاً." });
  }
  if (account.secondFactor) {
    const challenge = randomToken();
    sendCode(ctx.double.world, account.email, "second_factor", challenge);
    return ok({
      message: "second_factor_required",
      challenge,
      methods: ["otp_cross_channel"],
      expiresIn: 600,
      sentTo: { channel: "email", masked: maskAddress(account.email) },
    });
  }
  return ok(ctx.double.issueTokens({ sub: account.uid, rol: "account", ...deviceOf(ctx) }));
}

function register(ctx: Context) {
  const name = stringField(ctx.body, "name").trim();
  const email = stringField(ctx.body, "email").trim().toLowerCase();
  const password = stringField(ctx.body, "password");
  if (!name || !EMAIL.test(email)) return refuse(400, "invalid_registration", { messageEn: "Give a name and a valid e-mail address.", messageAr: "اكتب اسماً وبريداً إلكترونياً صحيحاً." });
  if (password.length < MIN_PASSWORD) return refuse(400, "weak_password", { messageEn: "The password needs at least 8 characters.", messageAr: "كلمة المرور ٨ أحرف على الأقل." });
  if (findAccount(ctx, email)) return refuse(409, "email_taken", { messageEn: "An account with this e-mail already exists.", messageAr: "يوجد حساب بهذا البريد الإلكتروني." });
  ctx.double.world.accounts.push({ uid: newUid(), email, phone: null, name, passwordHash: hashSecret(password), preferredLanguage: "ar", emailVerified: false });
  sendCode(ctx.double.world, email, "email_verification");
  return ok({ status: "email_verification_sent", email });
}

function verifyEmail(ctx: Context) {
  const email = stringField(ctx.body, "email").trim().toLowerCase();
  const account = findAccount(ctx, email);
  if (!account || !takeCode(ctx.double.world, (c) => c.to === account.email && c.purpose === "email_verification", stringField(ctx.body, "code").trim())) return wrongCode();
  account.emailVerified = true;
  return ok(ctx.double.issueTokens({ sub: account.uid, rol: "account", ...deviceOf(ctx) }));
}

function resendEmail(ctx: Context) {
  const account = findAccount(ctx, stringField(ctx.body, "email"));
  // The same answer whether or not the address is known, so it tells nobody who has an account.
  if (account && account.emailVerified === false) sendCode(ctx.double.world, account.email, "email_verification");
  return ok({ ok: true });
}

function otpRequest(ctx: Context) {
  const account = findAccount(ctx, stringField(ctx.body, "identifier"));
  if (account) sendCode(ctx.double.world, account.email, "otp");
  return ok({ ok: true });
}

function otpVerify(ctx: Context) {
  const account = findAccount(ctx, stringField(ctx.body, "identifier"));
  if (!account || !takeCode(ctx.double.world, (c) => c.to === account.email && c.purpose === "otp", stringField(ctx.body, "code").trim())) return wrongCode();
  return signInAnswer(ctx, account);
}

function secondFactor(ctx: Context) {
  const challenge = stringField(ctx.body, "challenge");
  const spent = challenge ? takeCode(ctx.double.world, (c) => c.purpose === "second_factor" && c.challenge === challenge, stringField(ctx.body, "code").trim()) : null;
  const account = spent && ctx.double.world.accounts.find((a) => a.email === spent.to);
  if (!account) return wrongCode();
  return ok(ctx.double.issueTokens({ sub: account.uid, rol: "account", ...deviceOf(ctx) }));
}

function secondFactorSend(ctx: Context) {
  const challenge = stringField(ctx.body, "challenge");
  const pending = ctx.double.world.codes.find((c) => c.purpose === "second_factor" && c.challenge === challenge && c.expiresAt > Date.now());
  if (pending) sendCode(ctx.double.world, pending.to, "second_factor", challenge);
  return ok({ ok: true });
}

function signedInAccount(ctx: Context): Account | ReturnType<typeof refuse> {
  const caller = bearer(ctx);
  if (isAnswer(caller)) return caller;
  return ctx.double.world.accounts.find((a) => a.uid === caller.sub) ?? refuse(401, "invalid_token");
}

function phoneRequest(ctx: Context) {
  const account = signedInAccount(ctx);
  if (isAnswer(account)) return account;
  const phone = stringField(ctx.body, "phone").trim();
  if (!PHONE.test(phone)) return refuse(400, "invalid_phone", { messageEn: "Give the phone number in full, with its country code.", messageAr: "اكتب رقم الجوال كاملاً مع رمز الدولة." });
  sendCode(ctx.double.world, phone, "phone");
  return ok({ ok: true });
}

function phoneConfirm(ctx: Context) {
  const account = signedInAccount(ctx);
  if (isAnswer(account)) return account;
  const phone = stringField(ctx.body, "phone").trim();
  if (!takeCode(ctx.double.world, (c) => c.to === phone && c.purpose === "phone", stringField(ctx.body, "code").trim())) return wrongCode();
  account.phone = phone;
  account.phoneVerificationRequired = false;
  return ok({ ok: true });
}

// Which shop a page's own address belongs to, judged by the page's origin.
function resolveTenant(ctx: Context) {
  const origin = header(ctx, "origin");
  const tenant = origin ? ctx.double.world.tenants.find((t) => t.addresses?.includes(origin)) : undefined;
  return ok({ tenant: tenant ? { uid: tenant.uid, name: tenant.name, country: tenant.country, businessType: tenant.businessType, status: tenant.status, deletionScheduledAt: null, tillUrl: origin } : null });
}

export const verificationRoutes: Route[] = [
  { method: "POST", path: "/api/auth/register", handler: register },
  { method: "POST", path: "/api/auth/email/verify", handler: verifyEmail },
  { method: "POST", path: "/api/auth/email/verify/resend", handler: resendEmail },
  { method: "POST", path: "/api/auth/otp/request", handler: otpRequest },
  { method: "POST", path: "/api/auth/otp/verify", handler: otpVerify },
  { method: "POST", path: "/api/auth/second-factor", handler: secondFactor },
  { method: "POST", path: "/api/auth/second-factor/send", handler: secondFactorSend },
  { method: "POST", path: "/api/auth/phone/change/request", handler: phoneRequest },
  { method: "POST", path: "/api/auth/phone/change/confirm", handler: phoneConfirm },
  { method: "GET", path: "/api/tenant/resolve", handler: resolveTenant },
];
