import { z, type ZodType } from "zod";
import { createAreas } from "./areas";
import { staffSessionsSchema } from "./contract/account";
import { okSchema } from "./contract/common";
import { createRequestCore, type RequestCoreOptions } from "./core";
import { described } from "./operations";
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

// The cloud's operations by area; each fixes its method, path and answer schema.
export function createApiClient(options: RequestCoreOptions) {
  const core = createRequestCore(options);
  const call = <T>(method: "POST" | "PUT", path: string, schema: ZodType<T> | null, auth = true) =>
    described((body?: unknown, signal?: AbortSignal) => core.request({ method, path, body, auth, schema, signal }), { method, path, auth });
  const get = <T>(path: string, schema: ZodType<T> | null, auth = true) =>
    described((signal?: AbortSignal) => core.request({ method: "GET", path, auth, schema, signal }), { method: "GET", path, auth });

  return {
    core,
    refreshSession: core.refresh,
    auth: {
      otpRequest: call("POST", "/api/auth/otp/request", okSchema, false),
      otpVerify: call("POST", "/api/auth/otp/verify", signInAnswerSchema, false),
      register: call("POST", "/api/auth/register", signUpAnswerSchema, false),
      emailVerify: call("POST", "/api/auth/email/verify", cloudTokensSchema, false),
      emailVerifyResend: call("POST", "/api/auth/email/verify/resend", okSchema, false),
      social: call("POST", "/api/auth/social", signInAnswerSchema, false),
      login: call("POST", "/api/auth/login", signInAnswerSchema, false),
      secondFactor: call("POST", "/api/auth/second-factor", cloudTokensSchema, false),
      secondFactorSend: call("POST", "/api/auth/second-factor/send", okSchema, false),
      logout: described(
        (refreshToken: string, signal?: AbortSignal) =>
          core.request({ method: "POST", path: "/api/auth/logout", body: { refreshToken }, auth: false, schema: null, signal }),
        { method: "POST", path: "/api/auth/logout", auth: false },
      ),
      methods: get("/api/auth/methods", authMethodsSchema, false),
      me: get("/api/auth/me", meSchema),
      phoneChangeRequest: call("POST", "/api/auth/phone/change/request", okSchema),
      phoneChangeConfirm: call("POST", "/api/auth/phone/change/confirm", okSchema),
    },
    tenants: {
      create: call("POST", "/api/tenants", tenantTokensSchema),
      select: described(
        (tenantUid: string, signal?: AbortSignal) =>
          core.request({ method: "POST", path: "/api/tenants/select", body: { tenantUid }, auth: true, schema: tenantTokensSchema, signal }),
        { method: "POST", path: "/api/tenants/select", auth: true },
      ),
      // Which shop this page's own address belongs to; asked without credentials and given up quickly.
      resolve: described(
        (signal?: AbortSignal) => {
          const timeout = AbortSignal.timeout(RESOLVE_TIMEOUT_MS);
          return core.request({
            method: "GET",
            path: "/api/tenant/resolve",
            auth: false,
            schema: z.object({ tenant: tenantSchema.nullable() }).loose(),
            signal: signal ? AbortSignal.any([signal, timeout]) : timeout,
          });
        },
        { method: "GET", path: "/api/tenant/resolve", auth: false },
      ),
    },
    staffAuth: {
      settings: get("/api/staff-auth/settings", staffAuthSettingsSchema),
      saveSettings: call("PUT", "/api/staff-auth/settings", staffAuthSettingsSchema),
      login: call("POST", "/api/staff-auth/login", staffSignInSchema),
      loginSecondStep: call("POST", "/api/staff-auth/login/second-step", staffSignInSchema),
      loginOwner: call("POST", "/api/staff-auth/login/owner", staffSignInSchema),
      logout: described(
        (sessionUid: string, signal?: AbortSignal) =>
          core.request({ method: "POST", path: "/api/staff-auth/logout", body: { sessionUid, reason: "logout" }, auth: true, schema: null, signal }),
        { method: "POST", path: "/api/staff-auth/logout", auth: true },
      ),
      sessions: get("/api/staff-auth/sessions", staffSessionsSchema),
      // Setting a staff member's PIN may speak for a staff session other than the signed-in one.
      credentials: described(
        (body: unknown, staffSession?: string | null, signal?: AbortSignal) =>
          core.request({ method: "PUT", path: "/api/staff-auth/credentials", body, auth: true, schema: okSchema, signal, staffSession }),
        { method: "PUT", path: "/api/staff-auth/credentials", auth: true },
      ),
    },
    service: {
      status: get("/api/status", serviceStatusSchema, false),
    },
    ...createAreas(core),
  };
}

export type ApiClient = ReturnType<typeof createApiClient>;
