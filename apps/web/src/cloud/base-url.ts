// The cloud's address is fixed when the front end is built: release builds use the
// API host over HTTPS; demo and test builds may name the local stand-in's origin; the
// bundle a LAN hub serves is built with "same-origin", so the hub that served the page
// is its cloud, whatever address the shop's browsers reach it by.
export const CLOUD_API_HOST = "api.wendrilo.app";
export const SAME_ORIGIN = "same-origin";

export function trimTrailingSlashes(url: string): string {
  return url.replace(/\/+$/, "");
}

export function cloudBaseUrl(configured = import.meta.env.VITE_WENDRILO_CLOUD_ORIGIN as string | undefined): string {
  const origin = configured?.trim();
  if (origin === SAME_ORIGIN) return globalThis.location.origin;
  return trimTrailingSlashes(origin || `https://${CLOUD_API_HOST}`);
}
