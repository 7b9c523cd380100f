// Standard base64 with padding. Decoding is strict apart from white space, so a damaged QR or key never
// passes as some other value.
import { ZatcaError } from "./zatca-error";

const ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const VALUE = new Map([...ALPHABET].map((c, i) => [c, i]));

export function encodeBase64(bytes: Uint8Array): string {
  let out = "";
  for (let i = 0; i < bytes.length; i += 3) {
    const a = bytes[i]!;
    const b = bytes[i + 1];
    const c = bytes[i + 2];
    out += ALPHABET[a >> 2]! + ALPHABET[((a & 3) << 4) | ((b ?? 0) >> 4)]!;
    out += b === undefined ? "=" : ALPHABET[((b & 15) << 2) | ((c ?? 0) >> 6)]!;
    out += c === undefined ? "=" : ALPHABET[c & 63]!;
  }
  return out;
}

export function decodeBase64(text: string): Uint8Array {
  const clean = text.replace(/[ \t\r\n]/g, "");
  if (clean.length % 4 !== 0) throw new ZatcaError("BASE64_INVALID", "base64 length is not a multiple of 4");
  const padding = clean.endsWith("==") ? 2 : clean.endsWith("=") ? 1 : 0;
  const out = new Uint8Array((clean.length / 4) * 3 - padding);
  let o = 0;
  for (let i = 0; i < clean.length; i += 4) {
    let group = 0;
    for (let k = 0; k < 4; k++) {
      const c = clean[i + k]!;
      const inPadding = c === "=" && i + 4 === clean.length && k >= 4 - padding;
      const v = inPadding ? 0 : VALUE.get(c);
      if (v === undefined) throw new ZatcaError("BASE64_INVALID", `invalid base64 character ${c}`);
      group = (group << 6) | v;
    }
    for (let k = 0; k < 3 && o < out.length; k++) out[o++] = (group >> (16 - 8 * k)) & 255;
  }
  return out;
}

export const utf8 = (text: string): Uint8Array => new TextEncoder().encode(text);

export const hex = (bytes: Uint8Array): string => [...bytes].map((b) => b.toString(16).padStart(2, "0")).join("");

export async function sha256(bytes: Uint8Array): Promise<Uint8Array> {
  return new Uint8Array(await crypto.subtle.digest("SHA-256", bytes as BufferSource));
}

/** base64 of the lower-case hex text of SHA-256: the digest form the document's hashes and digests use. */
export async function hexDigestBase64(bytes: Uint8Array): Promise<string> {
  return encodeBase64(utf8(hex(await sha256(bytes))));
}
