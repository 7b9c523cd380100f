// What the sign-in layer needs from the local data layer when the shop owner
// disables this device: wipe it, and remember an erase that could not be done.
export interface DevicePurge {
  purgeRevokedDevice(options: { tenantId: string | null }): Promise<{ replicaErasure?: string }>;
  recordOwedErase(tenantId: string): void | Promise<void>;
  // Rejects while some erase is still owed.
  settleOwedErasures(): Promise<void>;
}

export type EraseState = "idle" | "pending" | "erased" | "no_shop" | "owed";

// Until a data layer is wired in there is no shop database on the device to erase,
// but the erase is still reported as not done rather than pretended.
export const noDataLayer: DevicePurge = {
  purgeRevokedDevice: async () => ({ replicaErasure: "owed" }),
  recordOwedErase: () => {},
  settleOwedErasures: async () => {},
};
