import { type GrantContext, isLive, keyMatches, parseGrant, scopeMatches } from "./grant";

// Whether the grants allow the wanted key in this context. Runs on the till
// alone: the answer must hold offline. A live denial wins over any grant,
// whatever their order; an expired grant or denial counts as absent.
export function can(grants: readonly string[], wanted: string, context: GrantContext = {}): boolean {
  const now = context.now ?? new Date();
  let allowed = false;
  for (const text of grants) {
    const grant = parseGrant(text);
    if (!isLive(grant, now) || !keyMatches(grant.key, wanted) || !scopeMatches(grant.scope, context)) continue;
    if (grant.negated) return false;
    allowed = true;
  }
  return allowed;
}
