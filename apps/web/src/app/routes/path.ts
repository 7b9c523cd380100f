import { ROUTES, routeSpec, type RouteName } from "./route-table";

export const BASE = "/pos";

export interface Location {
  route: RouteName;
  tab: string | null;
}

const HOME: Location = { route: "home", tab: null };

function decode(text: string): string | null {
  try {
    return decodeURIComponent(text);
  } catch {
    return null;
  }
}

// The route and tab a path names; anything unknown is home.
export function parseRoute(path: string): Location {
  let rest = path.replace(/\/+$/, "") || "/";
  if (rest === BASE) rest = "/";
  else if (rest.startsWith(`${BASE}/`)) rest = rest.slice(BASE.length);
  const exact = ROUTES.find((spec) => spec.path === rest);
  if (exact) return { route: exact.name, tab: null };
  const cut = rest.lastIndexOf("/");
  const owner = ROUTES.find((spec) => spec.path === rest.slice(0, cut));
  const tab = decode(rest.slice(cut + 1));
  if (owner && tab !== null && owner.tabs.includes(tab)) return { route: owner.name, tab };
  return HOME;
}

// The path of a route and tab; a tab the route does not have is left out.
export function routePath(route: RouteName, tab?: string | null): string {
  const spec = routeSpec(route);
  if (route === "home") return BASE;
  const base = BASE + spec.path;
  return tab && spec.tabs.includes(tab) ? `${base}/${encodeURIComponent(tab)}` : base;
}

// The desktop serves the page at its own root: paths outside the base move under it,
// keeping the query and fragment.
export function underBase(pathname: string): string | null {
  if (pathname === BASE || pathname.startsWith(`${BASE}/`)) return null;
  return pathname === "/" ? BASE : BASE + pathname;
}
