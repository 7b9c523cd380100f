// Browser storage that may be missing or may throw (private modes, blocked
// storage): every read of it falls back to empty and every failed write is ignored.
export interface StorageLike {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export interface SessionStores {
  local: StorageLike | null;
  session: StorageLike | null;
}

function windowStore(name: "localStorage" | "sessionStorage"): StorageLike | null {
  try {
    return typeof window === "undefined" ? null : window[name];
  } catch {
    return null;
  }
}

export function browserStores(): SessionStores {
  return { local: windowStore("localStorage"), session: windowStore("sessionStorage") };
}

export function readJson(store: StorageLike | null, key: string): unknown {
  try {
    const text = store?.getItem(key);
    return text == null ? null : (JSON.parse(text) as unknown);
  } catch {
    return null;
  }
}

export function writeJson(store: StorageLike | null, key: string, value: unknown): void {
  try {
    store?.setItem(key, JSON.stringify(value));
  } catch {
    // The value then lives in memory for this page only.
  }
}

export function removeKey(store: StorageLike | null, key: string): void {
  try {
    store?.removeItem(key);
  } catch {
    // Nothing stored can be removed from a store that refuses access.
  }
}
