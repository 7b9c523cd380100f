import { newUlid } from "../common/ulid";
import type { StorageLike } from "./storage";

export const INSTALLATION_KEY = "wendrilo.device.local.v1";

// A stored value of exactly 26 characters is kept as it is; anything else is replaced.
export function loadInstallationId(store: StorageLike | null, now = Date.now()): string {
  const fresh = () => newUlid(now);
  try {
    const stored = store?.getItem(INSTALLATION_KEY);
    if (stored != null && stored.length === 26) return stored;
    const id = fresh();
    store?.setItem(INSTALLATION_KEY, id);
    return id;
  } catch {
    return fresh();
  }
}
