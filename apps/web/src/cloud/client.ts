import { lazily } from "../platform/lazy";
import { createAreas } from "./areas";
import { createRequestCore, type RequestCoreOptions } from "./core";
import { bindArea, described } from "./operations";

const RESOLVE_TIMEOUT_MS = 4000;
const open = { auth: false };

// The answers of signing in, of the shop's choice and of its staff. Like every area's, they come
// with zod on the first call, so the page draws its first screen without loading either.
const loadSignIn = lazily(async () => {
  const [schemas, account, common] = await Promise.all([import("./schemas"), import("./contract/account"), import("./contract/common")]);
  return { ...schemas, ...account, ...common };
});

// The cloud's operations by area; each fixes its method, path and answer schema.
export function createApiClient(options: RequestCoreOptions) {
  const core = createRequestCore(options);
  const answer = async <K extends keyof Awaited<ReturnType<typeof loadSignIn>>>(name: K) => (await loadSignIn())[name];

  return {
    core,
    refreshSession: core.refresh,
    auth: {
      ...bindArea(core, loadSignIn, (op) => ({
        otpRequest: op.send("POST", "/api/auth/otp/request", (m) => m.okSchema, open),
        otpVerify: op.send("POST", "/api/auth/otp/verify", (m) => m.signInAnswerSchema, open),
        register: op.send("POST", "/api/auth/register", (m) => m.signUpAnswerSchema, open),
        emailVerify: op.send("POST", "/api/auth/email/verify", (m) => m.cloudTokensSchema, open),
        emailVerifyResend: op.send("POST", "/api/auth/email/verify/resend", (m) => m.okSchema, open),
        social: op.send("POST", "/api/auth/social", (m) => m.signInAnswerSchema, open),
        login: op.send("POST", "/api/auth/login", (m) => m.signInAnswerSchema, open),
        secondFactor: op.send("POST", "/api/auth/second-factor", (m) => m.cloudTokensSchema, open),
        secondFactorSend: op.send("POST", "/api/auth/second-factor/send", (m) => m.okSchema, open),
        methods: op.get("/api/auth/methods", (m) => m.authMethodsSchema, open),
        me: op.get("/api/auth/me", (m) => m.meSchema),
        phoneChangeRequest: op.send("POST", "/api/auth/phone/change/request", (m) => m.okSchema),
        phoneChangeConfirm: op.send("POST", "/api/auth/phone/change/confirm", (m) => m.okSchema),
      })),
      logout: described(
        (refreshToken: string, signal?: AbortSignal) =>
          core.request({ method: "POST", path: "/api/auth/logout", body: { refreshToken }, auth: false, schema: null, signal }),
        { method: "POST", path: "/api/auth/logout", auth: false },
      ),
    },
    tenants: {
      ...bindArea(core, loadSignIn, (op) => ({
        create: op.send("POST", "/api/tenants", (m) => m.tenantTokensSchema),
      })),
      select: described(
        async (tenantUid: string, signal?: AbortSignal) =>
          core.request({
            method: "POST",
            path: "/api/tenants/select",
            body: { tenantUid },
            auth: true,
            schema: await answer("tenantTokensSchema"),
            signal,
          }),
        { method: "POST", path: "/api/tenants/select", auth: true },
      ),
      // Which shop this page's own address belongs to; asked without credentials and given up quickly.
      resolve: described(
        async (signal?: AbortSignal) => {
          const timeout = AbortSignal.timeout(RESOLVE_TIMEOUT_MS);
          return core.request({
            method: "GET",
            path: "/api/tenant/resolve",
            auth: false,
            schema: await answer("tenantResolveSchema"),
            signal: signal ? AbortSignal.any([signal, timeout]) : timeout,
          });
        },
        { method: "GET", path: "/api/tenant/resolve", auth: false },
      ),
    },
    staffAuth: {
      ...bindArea(core, loadSignIn, (op) => ({
        settings: op.get("/api/staff-auth/settings", (m) => m.staffAuthSettingsSchema),
        saveSettings: op.send("PUT", "/api/staff-auth/settings", (m) => m.staffAuthSettingsSchema),
        login: op.send("POST", "/api/staff-auth/login", (m) => m.staffSignInSchema),
        loginSecondStep: op.send("POST", "/api/staff-auth/login/second-step", (m) => m.staffSignInSchema),
        loginOwner: op.send("POST", "/api/staff-auth/login/owner", (m) => m.staffSignInSchema),
        sessions: op.get("/api/staff-auth/sessions", (m) => m.staffSessionsSchema),
      })),
      logout: described(
        (sessionUid: string, signal?: AbortSignal) =>
          core.request({ method: "POST", path: "/api/staff-auth/logout", body: { sessionUid, reason: "logout" }, auth: true, schema: null, signal }),
        { method: "POST", path: "/api/staff-auth/logout", auth: true },
      ),
      // Setting a staff member's PIN may speak for a staff session other than the signed-in one.
      credentials: described(
        async (body: unknown, staffSession?: string | null, signal?: AbortSignal) =>
          core.request({ method: "PUT", path: "/api/staff-auth/credentials", body, auth: true, schema: await answer("okSchema"), signal, staffSession }),
        { method: "PUT", path: "/api/staff-auth/credentials", auth: true },
      ),
    },
    service: bindArea(core, loadSignIn, (op) => ({
      status: op.get("/api/status", (m) => m.serviceStatusSchema, open),
    })),
    ...createAreas(core),
  };
}

export type ApiClient = ReturnType<typeof createApiClient>;
