// The cloud's address is fixed when the front end is built: release builds use the
// API host over HTTPS; demo and test builds may name the local stand-in's origin.
export const CLOUD_API_HOST = "api.wendrilo.app";

export function trimTrailingSlashes(url: string): string {
  return url.replace(/\/+$/, "");
}

export function cloudBaseUrl(): string {
  const configured = import.meta.env.VITE_WENDRILO_CLOUD_ORIGIN as string | undefined;
  return trimTrailingSlashes(configured?.trim() || `https://${CLOUD_API_HOST}`);
}
