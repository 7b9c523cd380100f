// One grant as written in a role table or a staff record:
// [!]key[@scope][|expiry], e.g. "sales:*", "shifts:read@own",
// "!reports:read", "reports:read@tenant:t1|2026-01-01".

export interface ParsedGrant {
  key: string;
  scope: string;
  expiresAt: Date | null;
  negated: boolean;
}

export interface GrantContext {
  tenantId?: string | null;
  ownerId?: string | null;
  now?: Date;
}

export function parseGrant(text: string): ParsedGrant {
  let body = text.trim();
  const negated = body.startsWith("!");
  if (negated) body = body.slice(1);

  const at = body.indexOf("@");
  const pipe = body.indexOf("|", Math.max(at, 0));
  const keyEnd = at >= 0 ? at : pipe >= 0 ? pipe : body.length;
  const key = body.slice(0, keyEnd);
  const scope = at >= 0 ? body.slice(at + 1, pipe >= 0 ? pipe : body.length) : "";
  const expiry = pipe >= 0 ? body.slice(pipe + 1) : "";

  // Text after "|" that is no date leaves the grant without an expiry.
  const time = expiry === "" ? NaN : Date.parse(expiry);
  return {
    key,
    scope: scope === "" ? "*" : scope,
    expiresAt: Number.isNaN(time) ? null : new Date(time),
    negated,
  };
}

export function keyMatches(grantKey: string, wanted: string): boolean {
  if (grantKey === "*" || grantKey === wanted) return true;
  // "sales:*" covers "sales:create" but not "salesman:read" or "sales".
  return grantKey.endsWith(":*") && wanted.startsWith(grantKey.slice(0, -1));
}

export function scopeMatches(scope: string, context: GrantContext): boolean {
  if (scope === "*") return true;
  if (scope === "own") return !!context.ownerId;
  if (scope.startsWith("tenant:")) {
    const tenant = scope.slice("tenant:".length);
    return tenant !== "" && tenant === context.tenantId;
  }
  return false;
}

export function isLive(grant: ParsedGrant, now: Date): boolean {
  return grant.expiresAt === null || grant.expiresAt.getTime() >= now.getTime();
}
