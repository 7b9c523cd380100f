// The sign-in layer's entry to the device purge. The purge module is loaded on
// demand; if even that fails, the shop's erase is still owed so the next open
// does it.
import type { PurgeOptions, PurgeOutcome } from "./purge";

export async function startDevicePurge(options: PurgeOptions): Promise<PurgeOutcome> {
  let purge: typeof import("./purge");
  try {
    purge = await import("./purge");
  } catch (error) {
    if (options.tenantId) options.replicas.recordOwedErasure(options.tenantId);
    throw error;
  }
  return purge.purgeRevokedDevice(options);
}
