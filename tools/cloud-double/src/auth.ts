import type { Double } from "./double.js";
import { header, refuse, type Answer, type Context } from "./http.js";
import { readToken, type Claims } from "./tokens.js";
import type { Tenant } from "./world.js";

export interface Caller {
  claims: Claims;
  sub: string;
  ten: string | undefined;
  dev: string | undefined;
}

function optionalText(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

// The claims of a live access token of this stand-in; a staff attestation, signed with
// the same secret but typed, is no access token.
export function accessClaims(double: Double, token: string): Claims | null {
  const reading = readToken(double.secret, token);
  if (!("claims" in reading) || typeof reading.claims.sub !== "string" || reading.claims.typ !== undefined) return null;
  return reading.claims;
}

export function bearer(ctx: Context): Caller | Answer {
  const authorization = header(ctx, "authorization");
  if (!authorization.startsWith("Bearer ")) return refuse(401, "missing_token");
  const claims = accessClaims(ctx.double, authorization.slice("Bearer ".length));
  if (!claims) return refuse(401, "invalid_token");
  const caller = { claims, sub: claims.sub as string, ten: optionalText(claims.ten), dev: optionalText(claims.dev) };
  if (ctx.double.isRevoked(caller.ten, caller.dev)) return refuse(401, "device_revoked");
  const refusal = staffSessionRefusal(ctx, caller);
  return refusal ?? caller;
}

export function shopBearer(ctx: Context): (Caller & { tenant: Tenant }) | Answer {
  const caller = bearer(ctx);
  if ("status" in caller) return caller;
  const tenant = ctx.double.tenant(caller.ten);
  if (!tenant) return refuse(403, "tenant_required");
  return { ...caller, tenant };
}

// A staff attestation rides along with a bearer token; a bad one refuses the whole call.
function staffSessionRefusal(ctx: Context, caller: Caller): Answer | null {
  const token = header(ctx, "x-wendrilo-staff-session");
  if (!token) return null;
  const reason = attestationProblem(ctx.double, token, caller);
  return reason ? refuse(403, "staff_session_invalid", { reason }) : null;
}

function attestationProblem(double: Double, token: string, caller: Caller): string | null {
  const reading = readToken(double.secret, token);
  if (!("claims" in reading)) return reading.problem;
  const { claims } = reading;
  if (claims.typ !== "staff_attestation") return "malformed";
  if (claims.ten !== caller.ten) return "wrong_tenant";
  // An attestation names a token without a device as null, the caller holds it as undefined.
  if ((claims.dev ?? null) !== (caller.dev ?? null)) return "wrong_device";
  const tenant = double.tenant(claims.ten);
  const session = tenant?.staffSessions.find((s) => s.uid === claims.ses);
  if (!tenant || !session) return "session_unknown";
  if (session.staffUid !== claims.stf) return "session_mismatch";
  if (session.endedAt) return "session_ended";
  if (!tenant.staff.find((s) => s.uid === claims.stf)?.isActive) return "staff_inactive";
  return null;
}
