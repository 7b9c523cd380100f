import type { StorageLike } from "./storage";

export const INSTALLATION_KEY = "wendrilo.device.local.v1";
const ALPHABET = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// Ten base-32 digits of the time in milliseconds, then one digit per random byte.
export function newInstallationId(now: number, random: Uint8Array): string {
  let time = "";
  let t = now % 32 ** 10;
  for (let i = 0; i < 10; i++) {
    time = ALPHABET[t % 32] + time;
    t = Math.floor(t / 32);
  }
  return time + Array.from(random.subarray(0, 16), (byte) => ALPHABET[byte % 32]).join("");
}

// A stored value of exactly 26 characters is kept as it is; anything else is replaced.
export function loadInstallationId(store: StorageLike | null, now = Date.now()): string {
  const fresh = () => newInstallationId(now, crypto.getRandomValues(new Uint8Array(16)));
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

let cached: string | null = null;

export function installationId(store: StorageLike | null): string {
  cached ??= loadInstallationId(store);
  return cached;
}
