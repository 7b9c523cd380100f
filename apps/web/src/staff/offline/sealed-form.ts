// The sealed form of a stored offline record, and the associated data that ties it to one shop and one record.
import { buffer, concatBytes, utf8 } from "./bytes";

const VERSION = 0x01;
const IV_BYTES = 12;
/** Names the record format and its version; exactly 30 ASCII characters, the same in every build. */
export const RECORD_LABEL = "wendrilo.offline-credential.v1";

/** The label, the shop and the record: a record moved to another shop or another person fails to open. */
export const associatedData = (shopId: string, recordId: string): Uint8Array => utf8(`${RECORD_LABEL}|${shopId}|${recordId}`);

/** Version byte 01, a fresh 12-byte IV, then the AES-GCM ciphertext with its 16-byte tag. */
export async function sealWith(key: CryptoKey, plain: Uint8Array, data: Uint8Array): Promise<Uint8Array> {
  const iv = globalThis.crypto.getRandomValues(new Uint8Array(IV_BYTES));
  const cipher = await globalThis.crypto.subtle.encrypt({ name: "AES-GCM", iv, additionalData: buffer(data) }, key, buffer(plain));
  return concatBytes(Uint8Array.of(VERSION), iv, new Uint8Array(cipher));
}

/** The plain bytes, or null for anything that is not a sealed form this key opens with this data. */
export async function unsealWith(key: CryptoKey, sealed: Uint8Array, data: Uint8Array): Promise<Uint8Array | null> {
  if (sealed.length <= 1 + IV_BYTES || sealed[0] !== VERSION) return null;
  try {
    const plain = await globalThis.crypto.subtle.decrypt(
      { name: "AES-GCM", iv: buffer(sealed.subarray(1, 1 + IV_BYTES)), additionalData: buffer(data) },
      key,
      buffer(sealed.subarray(1 + IV_BYTES)),
    );
    return new Uint8Array(plain);
  } catch {
    return null;
  }
}
