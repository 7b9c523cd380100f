import type { Right, StaffRights } from "../../staff/rights";
import { routeSpec, type RouteName } from "./route-table";

export type Access = { allowed: true; tab: string | null } | { allowed: false; missing: Right };

// The tab a request opens: the requested one when the route has it, else the first.
export function effectiveTab(route: RouteName, tab: string | null | undefined): string | null {
  const { tabs } = routeSpec(route);
  if (tabs.length === 0) return null;
  return tab && tabs.includes(tab) ? tab : tabs[0]!;
}

function missingRight(needed: readonly Right[], rights: StaffRights): Right | null {
  return needed.find((right) => !rights[right]) ?? null;
}

// The route's own right first, then the rights of the tab it opens on.
export function checkAccess(route: RouteName, tab: string | null | undefined, rights: StaffRights): Access {
  const spec = routeSpec(route);
  const opened = effectiveTab(route, tab);
  const needed = [...(spec.right ? [spec.right] : []), ...(opened ? (spec.tabRights[opened] ?? []) : [])];
  const missing = missingRight(needed, rights);
  return missing ? { allowed: false, missing } : { allowed: true, tab: opened };
}

// Where opening a route leads: the route itself, else its first allowed tab, else nowhere.
export function firstReachable(route: RouteName, rights: StaffRights): { route: RouteName; tab: string | null } | null {
  if (checkAccess(route, null, rights).allowed) return { route, tab: effectiveTab(route, null) };
  const spec = routeSpec(route);
  const tab = spec.tabs.find((candidate) => checkAccess(route, candidate, rights).allowed);
  return tab ? { route, tab } : null;
}
