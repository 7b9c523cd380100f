/**
 * A short, stable tag for a shop id, for log lines and storage keys that must
 * not carry the id itself: FNV-1a 32-bit over the UTF-16 code units, 8 hex digits.
 */
export function tenantTag(shopId: string): string {
  let hash = 2166136261;
  for (let i = 0; i < shopId.length; i++) {
    hash ^= shopId.charCodeAt(i);
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  return hash.toString(16).padStart(8, "0");
}
