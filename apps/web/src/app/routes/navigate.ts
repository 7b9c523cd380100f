import { routePath } from "./path";
import type { RouteName } from "./route-table";

export const NAVIGATE_EVENT = "wendrilo:navigate";

export interface Browser {
  location: { pathname: string; search: string; hash: string };
  history: { pushState(data: unknown, unused: string, url: string): void; replaceState(data: unknown, unused: string, url: string): void };
  dispatchEvent(event: Event): boolean;
}

// Pushes a history entry only when the path changes; the event fires either way,
// so a screen asked to open again can reset itself.
export function navigate(route: RouteName, tab?: string | null, browser: Browser = window): void {
  const next = routePath(route, tab);
  if (next !== browser.location.pathname) browser.history.pushState(null, "", next);
  browser.dispatchEvent(new Event(NAVIGATE_EVENT));
}

// A screen's tab change replaces the entry, keeping the query string.
export function replaceTab(route: RouteName, tab: string, browser: Browser = window): void {
  browser.history.replaceState(null, "", routePath(route, tab) + browser.location.search);
  browser.dispatchEvent(new Event(NAVIGATE_EVENT));
}
