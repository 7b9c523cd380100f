// The document UUID is derived from the shop and the invoice, so stamping the same invoice again can
// never give it a second identity.
import { hex, utf8 } from "./base64";

const NAMESPACE = "6f9c1a72-3d5b-4f18-9a4e-2c7b8d0e5f31";

function uuidBytes(text: string): Uint8Array {
  const digits = text.replaceAll("-", "");
  return Uint8Array.from({ length: 16 }, (_, i) => parseInt(digits.slice(2 * i, 2 * i + 2), 16));
}

export async function invoiceUuid(tenantId: string, invoiceUid: string): Promise<string> {
  const name = utf8(`${tenantId}:${invoiceUid}`);
  const input = new Uint8Array(16 + name.length);
  input.set(uuidBytes(NAMESPACE));
  input.set(name, 16);
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-1", input)).slice(0, 16);
  digest[6] = (digest[6]! & 0x0f) | 0x50;
  digest[8] = (digest[8]! & 0x3f) | 0x80;
  const h = hex(digest);
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}
