// The keys that seal this device's offline records and pepper its verifiers.
export interface KeyAudit {
  custody: "webcrypto" | "native";
  refusedFormats: string[];
  leakedFormats: string[];
  wrapRefused: boolean;
  nonExportable: boolean;
}

export interface DeviceKeys {
  readonly custody: "webcrypto" | "native";
  seal(plain: Uint8Array, associatedData: Uint8Array): Promise<Uint8Array>;
  /** Null when the bytes are not a sealed form these keys open with this data. */
  unseal(sealed: Uint8Array, associatedData: Uint8Array): Promise<Uint8Array | null>;
  pepper(digest: Uint8Array): Promise<Uint8Array>;
  audit(): Promise<KeyAudit>;
}

const FORMATS = ["raw", "jwk", "pkcs8"] as const;

/** Tries every way a key could leave: each export format, and wrapping under a key we could export. */
export async function auditKeys(keys: readonly CryptoKey[], custody: KeyAudit["custody"]): Promise<KeyAudit> {
  const subtle = globalThis.crypto.subtle;
  const refusedFormats: string[] = [];
  const leakedFormats: string[] = [];
  let wrapRefused = true;
  for (const key of keys) {
    for (const format of FORMATS) {
      const name = `${key.algorithm.name}:${format}`;
      try {
        await subtle.exportKey(format, key);
        leakedFormats.push(name);
      } catch {
        refusedFormats.push(name);
      }
    }
    try {
      const wrapper = await subtle.generateKey({ name: "AES-KW", length: 256 }, true, ["wrapKey"]);
      await subtle.wrapKey("raw", key, wrapper, "AES-KW");
      wrapRefused = false;
    } catch {
      // refused, as it must be
    }
  }
  const nonExportable = keys.every((key) => !key.extractable) && leakedFormats.length === 0;
  return { custody, refusedFormats, leakedFormats, wrapRefused, nonExportable };
}
