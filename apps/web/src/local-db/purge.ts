// Wipes what a device that the shop owner disabled still holds of the shop:
// offline sign-in keys, LAN hub pairings, unsent drafts and queues, and the
// shop's database. Each step is tried even when an earlier one failed.
import type { ShopReplicas } from "./shop-replicas";

/** What the sign-in layer needs when the shop owner disables this device: wipe it, and remember an erase that could not be done. */
export interface DevicePurge {
  purgeRevokedDevice(options: { tenantId: string | null }): Promise<{ replicaErasure?: string }>;
  recordOwedErase(tenantId: string): void | Promise<void>;
  /** Rejects while some erase is still owed. */
  settleOwedErasures(): Promise<void>;
}

export type EraseState = "idle" | "pending" | "erased" | "no_shop" | "owed";

/** The device vault's offline sign-in key slot. */
export interface OfflineKeySlot {
  clear(): Promise<void>;
}

/** The LAN port, reached through the desktop shell. */
export interface LanPairingPort {
  paired(): Promise<readonly { host: string; port: number }[]>;
  /** Whether the pairing is gone from the device. */
  unpair(host: string, port: number): Promise<boolean>;
}

/** Per-shop stores of work the device had not sent yet. */
export interface ShopDrafts {
  clearEInvoicingWizard(tenantId: string): Promise<void>;
  dropUploadQueue(tenantId: string): Promise<void>;
  dropCameraQueue(tenantId: string): Promise<void>;
}

export interface PurgeOptions {
  tenantId?: string | null;
  keySlot: OfflineKeySlot;
  /** Loads the LAN port: null outside the desktop; fails where the shell cannot be reached. */
  lanPort: () => Promise<LanPairingPort | null>;
  drafts: ShopDrafts;
  replicas: Pick<ShopReplicas, "eraseShopReplica" | "recordOwedErasure">;
}

export interface PurgeOutcome {
  offlineCredentialKeysDestroyed: boolean;
  replicaErasure: "erased" | "owed" | "no_shop";
  uploadQueueDropped?: boolean;
  cameraQueueDropped?: boolean;
  hubPairingsForgotten?: number;
}

async function attempt(step: () => Promise<unknown>, failure: string): Promise<boolean> {
  try {
    await step();
    return true;
  } catch (error) {
    console.warn(failure, error);
    return false;
  }
}

async function forgetHubs(lanPort: PurgeOptions["lanPort"]): Promise<number | undefined> {
  let port: LanPairingPort | null;
  try {
    port = await lanPort();
  } catch (error) {
    console.warn("wendrilo: the disabled device could not reach the shell to forget its LAN hubs", error);
    return undefined;
  }
  if (!port) return undefined;
  let pairings: readonly { host: string; port: number }[];
  try {
    pairings = await port.paired();
  } catch (error) {
    console.warn("wendrilo: the disabled device could not list its LAN hub pairings", error);
    return 0;
  }
  let forgotten = 0;
  for (const hub of pairings) {
    // Only a pairing the program says is gone counts: a sealed credential may still be on disk otherwise.
    try {
      if (await port.unpair(hub.host, hub.port)) forgotten++;
    } catch (error) {
      console.warn("wendrilo: the disabled device could not forget one LAN hub pairing", error);
    }
  }
  return forgotten;
}

export async function purgeRevokedDevice(options: PurgeOptions): Promise<PurgeOutcome> {
  const offlineCredentialKeysDestroyed = await attempt(
    () => options.keySlot.clear(),
    "wendrilo: this device was disabled by the shop owner, and the offline sign-in keys could not be cleared from it",
  );
  const forgotten = await forgetHubs(options.lanPort);
  // Outside the desktop, or without the shell, there is no count to give, not a count of none.
  const hubs = forgotten === undefined ? {} : { hubPairingsForgotten: forgotten };
  const tenantId = options.tenantId;
  if (!tenantId) return { offlineCredentialKeysDestroyed, replicaErasure: "no_shop", ...hubs };

  await attempt(
    () => options.drafts.clearEInvoicingWizard(tenantId),
    "wendrilo: the disabled device's e-invoicing drafts could not be cleared",
  );
  const uploadQueueDropped = await attempt(
    () => options.drafts.dropUploadQueue(tenantId),
    "wendrilo: the disabled device's unsent-picture queue could not be deleted",
  );
  const cameraQueueDropped = await attempt(
    () => options.drafts.dropCameraQueue(tenantId),
    "wendrilo: the disabled device's queue of camera photographs could not be deleted",
  );
  let replicaErasure: PurgeOutcome["replicaErasure"];
  try {
    replicaErasure = (await options.replicas.eraseShopReplica(tenantId)).status;
  } catch (error) {
    options.replicas.recordOwedErasure(tenantId);
    console.warn("wendrilo: erasing the disabled device's shop database failed", error);
    replicaErasure = "owed";
  }
  return { offlineCredentialKeysDestroyed, replicaErasure, uploadQueueDropped, cameraQueueDropped, ...hubs };
}

/**
 * The offline sign-in vault and the e-invoicing drafts are not kept on this build of
 * the till: there is nothing of theirs to clear. The page gives the LAN port; without
 * it there is none and no pairing count is claimed.
 */
export const THIS_BUILD_PORTS: Omit<PurgeOptions, "tenantId" | "replicas"> = {
  keySlot: { clear: async () => {} },
  lanPort: async () => null,
  drafts: {
    clearEInvoicingWizard: async () => {},
    dropUploadQueue: async () => {},
    dropCameraQueue: async () => {},
  },
};

/** The sign-in layer's purge over the page's shop databases. */
export function createDevicePurge(
  replicas: Pick<ShopReplicas, "eraseShopReplica" | "recordOwedErasure" | "settleOwedReplicaErasures">,
  ports: Omit<PurgeOptions, "tenantId" | "replicas"> = THIS_BUILD_PORTS,
): DevicePurge {
  return {
    purgeRevokedDevice: ({ tenantId }) => purgeRevokedDevice({ ...ports, replicas, tenantId }),
    recordOwedErase: (tenantId) => replicas.recordOwedErasure(tenantId),
    settleOwedErasures: () => replicas.settleOwedReplicaErasures(),
  };
}
