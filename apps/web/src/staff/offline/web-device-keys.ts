// The web view's device keys: a non-extractable AES-GCM key that seals and an HMAC key that peppers,
// made once and kept in IndexedDB, so they can be used here but never read out.
import { buffer } from "./bytes";
import { auditKeys, type DeviceKeys } from "./device-keys";
import { createIdbStore } from "./idb-store";
import { sealWith, unsealWith } from "./sealed-form";

export const CREDENTIAL_DB = "wendrilo-offline-credential";

interface StoredKeys {
  seal: CryptoKey;
  pepper: CryptoKey;
  createdAt: number;
}

const isKey = (value: unknown): value is CryptoKey =>
  typeof value === "object" && value !== null && "algorithm" in value && "type" in value;

function readKeys(value: unknown): StoredKeys | null {
  if (typeof value !== "object" || value === null) return null;
  const { seal, pepper, createdAt } = value as Record<string, unknown>;
  return isKey(seal) && isKey(pepper) ? { seal, pepper, createdAt: typeof createdAt === "number" ? createdAt : 0 } : null;
}

export interface WebDeviceKeysOptions {
  slot?: string;
  indexedDB?: IDBFactory;
}

export async function createWebDeviceKeys(options: WebDeviceKeysOptions = {}): Promise<DeviceKeys> {
  const subtle = globalThis.crypto?.subtle;
  if (!subtle) throw new Error("WebCrypto (crypto.subtle) is unavailable, so this device cannot hold an offline staff credential");
  const slot = options.slot ?? "device-keys";
  const store = createIdbStore(options.indexedDB ?? globalThis.indexedDB, CREDENTIAL_DB);
  let keys = readKeys(await store.get(slot));
  if (!keys) {
    const seal = await subtle.generateKey({ name: "AES-GCM", length: 256 }, false, ["encrypt", "decrypt"]);
    const pepper = await subtle.generateKey({ name: "HMAC", hash: "SHA-256" }, false, ["sign"]);
    const audit = await auditKeys([seal, pepper], "webcrypto");
    if (!audit.nonExportable) {
      throw new Error(
        `this runtime produced EXTRACTABLE device keys (leaked=[${audit.leakedFormats.join(",")}]); refusing to store an offline staff credential whose verifier could be copied to another machine`,
      );
    }
    keys = { seal, pepper, createdAt: Date.now() };
    await store.put(slot, keys);
  }
  const { seal, pepper } = keys;
  return {
    custody: "webcrypto",
    seal: (plain, data) => sealWith(seal, plain, data),
    unseal: (sealed, data) => unsealWith(seal, sealed, data),
    pepper: async (digest) => new Uint8Array(await subtle.sign("HMAC", pepper, buffer(digest))),
    audit: () => auditKeys([seal, pepper], "webcrypto"),
  };
}
