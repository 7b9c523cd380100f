// The QR's TLV form: one tag byte, one length byte, the value; the whole in base64.
import { decodeBase64, encodeBase64, utf8 } from "./base64";
import { ZatcaError } from "./zatca-error";

export interface TlvEntry {
  readonly tag: number;
  readonly value: Uint8Array | string;
}

export const DEFAULT_QR_LIMIT = 700;

export function encodeTlv(entries: readonly TlvEntry[]): Uint8Array {
  const parts: number[] = [];
  for (const { tag, value } of entries) {
    if (!Number.isInteger(tag) || tag < 0 || tag > 255) throw new ZatcaError("TLV_TAG_OUT_OF_RANGE", `TLV tag ${tag} is outside 0..255`, { tag });
    const bytes = typeof value === "string" ? utf8(value) : value;
    if (bytes.length > 255) {
      throw new ZatcaError("TLV_VALUE_TOO_LONG", `TLV tag ${tag} value is ${bytes.length} bytes; the length byte holds at most 255`, { tag, length: bytes.length });
    }
    parts.push(tag, bytes.length, ...bytes);
  }
  return Uint8Array.from(parts);
}

/** The QR text of the entries, refused above the limit rather than cut. */
export function qrText(entries: readonly TlvEntry[], limit = DEFAULT_QR_LIMIT): string {
  const text = encodeBase64(encodeTlv(entries));
  if (text.length > limit) {
    throw new ZatcaError(
      "QR_TOO_LONG",
      `ZATCA QR payload is ${text.length} base64 characters; the limit is ${limit}. Shorten the seller name rather than truncating the QR.`,
      { length: text.length, limit },
    );
  }
  return text;
}

/** Reads a QR back as its entries; every problem is listed instead of thrown at the first. */
export function readTlv(bytes: Uint8Array): { entries: { tag: number; declared: number; value: Uint8Array }[]; problems: string[] } {
  const entries: { tag: number; declared: number; value: Uint8Array }[] = [];
  const problems: string[] = [];
  let i = 0;
  while (i < bytes.length) {
    if (i + 2 > bytes.length) {
      problems.push(`truncated TLV header at byte ${i}`);
      break;
    }
    const tag = bytes[i]!;
    const declared = bytes[i + 1]!;
    const remaining = bytes.length - i - 2;
    if (declared > remaining) problems.push(`tag ${tag} declares ${declared} bytes but only ${remaining} remain`);
    const value = bytes.subarray(i + 2, i + 2 + Math.min(declared, remaining));
    entries.push({ tag, declared, value });
    i += 2 + declared;
  }
  return { entries, problems };
}

export const decodeQr = (text: string) => readTlv(decodeBase64(text));
