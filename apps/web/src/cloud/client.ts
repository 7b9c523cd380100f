import { z, type ZodType } from "zod";
import { createAreas } from "./areas";
import { createRequestCore, type RequestCoreOptions } from "./core";
import {
  authMethodsSchema,
  serviceStatusSchema,
  cloudTokensSchema,
  meSchema,
  signInAnswerSchema,
  signUpAnswerSchema,
  staffAuthSettingsSchema,
  staffSignInSchema,
  tenantSchema,
  tenantTokensSchema,
} from "./schemas";

const RESOLVE_TIMEOUT_MS = 4000;
const anything = z.unknown();

// The cloud's operations by area; each fixes its method, path and answer schema.
export function createApiClient(options: RequestCoreOptions) {
  const core = createRequestCore(options);
  const call =
    <T>(method: string, path: string, schema: ZodType<T> | null, auth = true) =>
    (body?: unknown, signal?: AbortSignal) =>
      core.request({ method, path, body, auth, schema, signal });
  const get =
    <T>(path: string, schema: ZodType<T> | null, auth = true) =>
    (signal?: AbortSignal) =>
      core.request({ method: "GET", path, auth, schema, signal });

  return {
    core,
    refreshSession: core.refresh,
    auth: {
      otpRequest: call("POST", "/api/auth/otp/request", anything, false),
      otpVerify: call("POST", "/api/auth/otp/verify", signInAnswerSchema, false),
      register: call("POST", "/api/auth/register", signUpAnswerSchema, false),
      emailVerify: call("POST", "/api/auth/email/verify", cloudTokensSchema, false),
      emailVerifyResend: call("POST", "/api/auth/email/verify/resend", anything, false),
      social: call("POST", "/api/auth/social", signInAnswerSchema, false),
      login: call("POST", "/api/auth/login", signInAnswerSchema, false),
      secondFactor: call("POST", "/api/auth/second-factor", cloudTokensSchema, false),
      secondFactorSend: call("POST", "/api/auth/second-factor/send", anything, false),
      logout: (refreshToken: string, signal?: AbortSignal) =>
        core.request({ method: "POST", path: "/api/auth/logout", body: { refreshToken }, auth: false, schema: null, signal }),
      methods: get("/api/auth/methods", authMethodsSchema, false),
      me: get("/api/auth/me", meSchema),
      phoneChangeRequest: call("POST", "/api/auth/phone/change/request", anything),
      phoneChangeConfirm: call("POST", "/api/auth/phone/change/confirm", anything),
    },
    tenants: {
      create: call("POST", "/api/tenants", tenantTokensSchema),
      select: (tenantUid: string, signal?: AbortSignal) =>
        core.request({ method: "POST", path: "/api/tenants/select", body: { tenantUid }, auth: true, schema: tenantTokensSchema, signal }),
      // Which shop this page's own address belongs to; asked without credentials and given up quickly.
      resolve: (signal?: AbortSignal) => {
        const timeout = AbortSignal.timeout(RESOLVE_TIMEOUT_MS);
        return core.request({
          method: "GET",
          path: "/api/tenant/resolve",
          auth: false,
          schema: z.object({ tenant: tenantSchema.nullable() }).loose(),
          signal: signal ? AbortSignal.any([signal, timeout]) : timeout,
        });
      },
    },
    staffAuth: {
      settings: get("/api/staff-auth/settings", staffAuthSettingsSchema),
      saveSettings: call("PUT", "/api/staff-auth/settings", staffAuthSettingsSchema),
      login: call("POST", "/api/staff-auth/login", staffSignInSchema),
      loginSecondStep: call("POST", "/api/staff-auth/login/second-step", staffSignInSchema),
      loginOwner: call("POST", "/api/staff-auth/login/owner", staffSignInSchema),
      logout: (sessionUid: string, signal?: AbortSignal) =>
        core.request({ method: "POST", path: "/api/staff-auth/logout", body: { sessionUid, reason: "logout" }, auth: true, schema: null, signal }),
      sessions: get("/api/staff-auth/sessions", anything),
    },
    service: {
      status: get("/api/status", serviceStatusSchema, false),
    },
    ...createAreas(core),
  };
}

export type ApiClient = ReturnType<typeof createApiClient>;
