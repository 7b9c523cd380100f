import { checkAccess } from "./access";
import { routeSpec, type RouteName } from "./route-table";
import type { StaffRights } from "../../staff/rights";

/** The tabs of a route the staff member may open; transfers only when the shop has more than one live branch. */
export function visibleTabs(route: RouteName, rights: StaffRights, liveBranches = 1): string[] {
  return routeSpec(route).tabs.filter((tab) => checkAccess(route, tab, rights).allowed && (tab !== "transfers" || liveBranches > 1));
}
