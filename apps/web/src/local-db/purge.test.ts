import { afterEach, describe, expect, it, vi } from "vitest";
import { purgeRevokedDevice, type PurgeOptions } from "./purge";

const fails = () => Promise.reject(new Error("no"));
const works = () => Promise.resolve();

function options(overrides: Partial<PurgeOptions> = {}): PurgeOptions {
  return {
    tenantId: "shop-1",
    keySlot: { clear: works },
    lanPort: async () => ({
      paired: async () => [
        { host: "10.0.0.2", port: 8443 },
        { host: "10.0.0.3", port: 8443 },
      ],
      unpair: async (host) => (host === "10.0.0.3" ? fails() : undefined),
    }),
    drafts: { clearEInvoicingWizard: works, dropUploadQueue: works, dropCameraQueue: fails },
    replicas: { eraseShopReplica: async () => ({ status: "erased" }), recordOwedErasure: vi.fn() },
    ...overrides,
  };
}

describe("purgeRevokedDevice", () => {
  const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
  afterEach(() => warn.mockClear());
  const logged = () => warn.mock.calls.map((call) => call[0]);

  it("goes on past each failed step and reports what was done", async () => {
    expect(await purgeRevokedDevice(options())).toEqual({
      offlineCredentialKeysDestroyed: true,
      replicaErasure: "erased",
      uploadQueueDropped: true,
      cameraQueueDropped: false,
      hubPairingsForgotten: 1,
    });
    expect(logged()).toEqual([
      "wendrilo: the disabled device could not forget one LAN hub pairing",
      "wendrilo: the disabled device's queue of camera photographs could not be deleted",
    ]);
  });

  it("leaves the hub count out when the shell cannot be reached, and erases nothing without a shop", async () => {
    const outcome = await purgeRevokedDevice(options({ tenantId: null, keySlot: { clear: fails }, lanPort: fails }));
    expect(outcome).toStrictEqual({ offlineCredentialKeysDestroyed: false, replicaErasure: "no_shop" });
  });

  it("records the erase as owed when it throws", async () => {
    const recordOwedErasure = vi.fn();
    const outcome = await purgeRevokedDevice(options({ replicas: { eraseShopReplica: fails, recordOwedErasure } }));
    expect(outcome.replicaErasure).toBe("owed");
    expect(recordOwedErasure).toHaveBeenCalledWith("shop-1");
    expect(logged()).toContain("wendrilo: erasing the disabled device's shop database failed");
  });
});
