import { IDBFactory } from "fake-indexeddb";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { adoptStampKey, custodyOf, type StampKeyAnswer } from "./adoption";
import { encodeBase64 } from "./base64";
import { openChainStore } from "./chain-store";
import { createKeyVault } from "./key-vault";
import { makeStampKey, testSupplier, type StampKeyFixture } from "./testing/stamp-key-fixture";
import { DEVICE, SHOP, zatcaShop } from "./testing/zatca-shop";

describe.skipIf(!(await replicaDoorsReady()))("adopting a stamp key", () => {
  let replicas: ReplicaDoors;
  let key: StampKeyFixture;
  let other: StampKeyFixture;
  beforeAll(() => {
    replicas = new ReplicaDoors();
    key = makeStampKey();
    other = makeStampKey();
  });
  afterAll(() => replicas.close());

  const answer = (more: Partial<StampKeyAnswer> = {}): StampKeyAnswer => ({
    egsUnitUid: "EGS1", egsSerialNumber: "1-wendrilo|2-till|3-1", environment: "simulation", privateKeyPkcs8: encodeBase64(key.privateKeyPkcs8),
    certificatePem: key.certificatePem, supplier: testSupplier, invoiceTypes: ["0100"], chain: { icv: 0, previousInvoiceHash: "" }, releasedAt: "2024-05-01T00:00:00Z", ...more,
  });

  async function setup() {
    const chain = await openChainStore(await zatcaShop(replicas), { tenantId: SHOP, deviceId: DEVICE });
    return { chain, vault: createKeyVault(new IDBFactory()) };
  }

  it("keeps a key that signs, cannot be exported or wrapped, and continues the released chain", async () => {
    const { chain, vault } = await setup();
    const warn = vi.spyOn(console, "warn");
    const adopted = await adoptStampKey({ vault, chain, answer: answer({ chain: { icv: 41, previousInvoiceHash: "H41" } }), storage: { persist: async () => true } });
    expect(adopted).toEqual({ egsUnitUid: "EGS1", egsSerialNumber: "1-wendrilo|2-till|3-1", durability: "persistent", chainIcv: 41, replaced: false });
    const record = (await vault.read("EGS1"))!;
    expect(record.keys.privateKey.extractable).toBe(false);
    await expect(crypto.subtle.exportKey("pkcs8", record.keys.privateKey)).rejects.toThrow();
    expect(custodyOf(record)).toBe("device");
    expect(await chain.nextChainPosition("EGS1", "inv")).toMatchObject({ icv: 42, previousHash: "H41" });
    expect(JSON.stringify(warn.mock.calls)).not.toContain(answer().privateKeyPkcs8.slice(10, 40));
    await expect(adoptStampKey({ vault, chain, answer: answer() })).rejects.toThrow(/already holds a stamp key on this device/);
    expect((await adoptStampKey({ vault, chain, answer: answer(), replaceExisting: true })).replaced).toBe(true);
  });

  it.each([
    ["a certificate for another key", () => answer({ certificatePem: other.certificatePem }), /certifies a different key than the one released with it/],
    ["no PEM body", () => answer({ certificatePem: "not a certificate" }), /expected a PEM certificate/],
    ["a damaged key", () => answer({ privateKeyPkcs8: "AAAA" }), /privateKeyPkcs8 is not a P-256 private key/],
    ["a seller without a VAT number", () => answer({ supplier: { ...testSupplier, vatNumber: "123" } }), /seller details are not usable: vatNumber/],
  ])("stores nothing for %s", async (_name, make, message) => {
    const { chain, vault } = await setup();
    const given = make();
    const failure = await adoptStampKey({ vault, chain, answer: given }).catch((e: Error) => e);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toMatch(message);
    expect((failure as Error).message).not.toContain(given.privateKeyPkcs8);
    expect(await vault.list()).toEqual([]);
  });

  it("tells a vault without a browser database", async () => {
    await expect(createKeyVault(undefined).list()).rejects.toThrow(/IndexedDB is unavailable/);
  });
});
