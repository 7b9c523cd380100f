import { DESKTOP_INTERNALS, DESKTOP_MARKER, DESKTOP_PUBLIC_API, readGlobal, type GlobalScope } from "./globals";

export type HostKind = "desktop" | "android" | "web";

function isAndroid(scope: GlobalScope): boolean {
  const capacitor = readGlobal(scope, "Capacitor");
  const isNative = readGlobal(capacitor, "isNativePlatform");
  if (typeof isNative !== "function") return false;
  try {
    return isNative.call(capacitor) === true;
  } catch {
    return false;
  }
}

// Which host the page runs in. Every read is guarded, so a hostile or half-built global never
// stops the page from starting as a plain web page.
export function detectHost(scope: GlobalScope = globalThis): HostKind {
  const marker = readGlobal(scope, DESKTOP_MARKER);
  const internals = readGlobal(scope, DESKTOP_INTERNALS);
  const publicApi = readGlobal(scope, DESKTOP_PUBLIC_API);
  if (marker === true || internals != null || publicApi != null) return "desktop";
  if (isAndroid(scope)) return "android";
  return "web";
}
