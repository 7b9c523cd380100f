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
        { host: "10.0.0.4", port: 8443 },
      ],
      // 10.0.0.4's save failed: the program answers false and the hub stays listed.
      unpair: async (host) => (host === "10.0.0.3" ? fails() : host === "10.0.0.2"),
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

  it.each([
    ["the shell cannot be reached", fails],
    ["the page is not on the desktop", async () => null],
  ])("leaves the hub count out when %s, and erases nothing without a shop", async (_, lanPort) => {
    const outcome = await purgeRevokedDevice(options({ tenantId: null, keySlot: { clear: fails }, lanPort }));
    expect(outcome).toStrictEqual({ offlineCredentialKeysDestroyed: false, replicaErasure: "no_shop" });
  });

  it("counts none when the pairings cannot be listed", async () => {
    const lanPort = async () => ({ paired: fails, unpair: async () => true });
    expect((await purgeRevokedDevice(options({ lanPort }))).hubPairingsForgotten).toBe(0);
    expect(logged()).toContain("wendrilo: the disabled device could not list its LAN hub pairings");
  });

  it("records the erase as owed when it throws", async () => {
    const recordOwedErasure = vi.fn();
    const outcome = await purgeRevokedDevice(options({ replicas: { eraseShopReplica: fails, recordOwedErasure } }));
    expect(outcome.replicaErasure).toBe("owed");
    expect(recordOwedErasure).toHaveBeenCalledWith("shop-1");
    expect(logged()).toContain("wendrilo: erasing the disabled device's shop database failed");
  });
});
