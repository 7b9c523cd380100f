import type { ProductLanguage } from "./languages";

export const PRODUCT_LANGUAGE_KEY = "wn-web-lang";

export interface KeyValueStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

// Only "ar" and "en" are product languages; anything else, a missing key or a
// storage that throws reads as Arabic.
export function readProductLanguage(store: KeyValueStore | null): ProductLanguage {
  try {
    return store?.getItem(PRODUCT_LANGUAGE_KEY) === "en" ? "en" : "ar";
  } catch {
    return "ar";
  }
}

export function storeProductLanguage(store: KeyValueStore | null, code: ProductLanguage): boolean {
  try {
    if (!store) return false;
    store.setItem(PRODUCT_LANGUAGE_KEY, code);
    return true;
  } catch {
    return false;
  }
}
