// The sign-in layer's purge of a disabled device, over this page's shop databases.
// The offline sign-in vault, the LAN pairings and the e-invoicing drafts are not
// kept on this build of the till: there is nothing of theirs to clear, and the
// LAN port answers as unreachable, so no pairing count is claimed.
import type { DevicePurge } from "../cloud/device-purge";
import type { PurgeOptions } from "./purge";
import { shopReplicas } from "./replicas";
import { startDevicePurge } from "./revoked-device";

const ports: Omit<PurgeOptions, "tenantId"> = {
  keySlot: { clear: async () => {} },
  lanPort: async () => {
    throw new Error("this build has no LAN client");
  },
  drafts: {
    clearEInvoicingWizard: async () => {},
    dropUploadQueue: async () => {},
    dropCameraQueue: async () => {},
  },
  replicas: shopReplicas,
};

export const dataLayerPurge: DevicePurge = {
  purgeRevokedDevice: ({ tenantId }) => startDevicePurge({ ...ports, tenantId }),
  recordOwedErase: (tenantId) => shopReplicas.recordOwedErasure(tenantId),
  settleOwedErasures: () => shopReplicas.settleOwedReplicaErasures(),
};
