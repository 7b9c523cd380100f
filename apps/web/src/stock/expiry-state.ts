// How near a batch's expiry is, as the expiring list words it.

export type ExpiryState =
  | { readonly kind: "expired"; readonly days: number }
  | { readonly kind: "today"; readonly days: 0 }
  | { readonly kind: "soon"; readonly days: number }
  | { readonly kind: "unreadable"; readonly days: null };

/** From the days left (negative once expired; null when the stored date could not be read). */
export function expiryState(daysLeft: number | null): ExpiryState {
  if (daysLeft === null || !Number.isInteger(daysLeft)) return { kind: "unreadable", days: null };
  if (daysLeft < 0) return { kind: "expired", days: -daysLeft };
  return daysLeft === 0 ? { kind: "today", days: 0 } : { kind: "soon", days: daysLeft };
}
