import { useCallback, useEffect, useState } from "react";
import { navigate, NAVIGATE_EVENT, replaceTab } from "./navigate";
import { parseRoute, type Location } from "./path";
import type { RouteName } from "./route-table";

// The route lives in the address bar only; the hook rereads it on every navigation.
export function useRoute(): Location & { navigate: typeof navigate } {
  const [location, setLocation] = useState<Location>(() => parseRoute(window.location.pathname));
  useEffect(() => {
    const reread = () => setLocation(parseRoute(window.location.pathname));
    window.addEventListener("popstate", reread);
    window.addEventListener(NAVIGATE_EVENT, reread);
    return () => {
      window.removeEventListener("popstate", reread);
      window.removeEventListener(NAVIGATE_EVENT, reread);
    };
  }, []);
  return { ...location, navigate };
}

// A screen's tab: the address's tab when it is one of the allowed ones, else the default.
export function useTab(route: RouteName, allowed: readonly string[], fallback: string): [string, (tab: string) => void] {
  const { tab } = useRoute();
  const current = tab && allowed.includes(tab) ? tab : fallback;
  const setTab = useCallback((next: string) => replaceTab(route, next), [route]);
  return [current, setTab];
}
