// What the sign-in layer needs from the local data layer when the shop owner
// disables this device: wipe it, and remember an erase that could not be done.
export interface DevicePurge {
  purgeRevokedDevice(options: { tenantId: string | null }): Promise<{ replicaErasure?: string }>;
  recordOwedErase(tenantId: string): void | Promise<void>;
  // Rejects while some erase is still owed.
  settleOwedErasures(): Promise<void>;
}

export type EraseState = "idle" | "pending" | "erased" | "no_shop" | "owed";
