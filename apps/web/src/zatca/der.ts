// A DER reader just large enough for the stamp certificate and ECDSA signatures. Lengths are definite and
// use at most 4 bytes; anything else is refused rather than guessed at.
import { ZatcaError } from "./zatca-error";

export interface DerNode {
  readonly tag: number;
  /** The whole encoding, header included. */
  readonly der: Uint8Array;
  readonly content: Uint8Array;
}

const fault = (what: string) => new ZatcaError("CERTIFICATE_INVALID", `DER: ${what}`);

/** The element at the start of bytes. */
export function readDer(bytes: Uint8Array): DerNode {
  if (bytes.length < 2) throw fault("truncated header");
  const tag = bytes[0]!;
  if ((tag & 0x1f) === 0x1f) throw fault("multi-byte tags are not supported");
  const first = bytes[1]!;
  let length = first;
  let header = 2;
  if (first === 0x80) throw fault("indefinite length is not valid DER");
  if (first > 0x80) {
    const count = first & 0x7f;
    if (count > 4) throw fault(`length uses ${count} bytes, more than 4`);
    if (bytes.length < 2 + count) throw fault("truncated header");
    length = 0;
    for (let i = 0; i < count; i++) length = length * 256 + bytes[2 + i]!;
    header = 2 + count;
  }
  if (bytes.length - header < length) throw fault("truncated value");
  return { tag, der: bytes.subarray(0, header + length), content: bytes.subarray(header, header + length) };
}

/** The elements inside a constructed element, in order. */
export function children(node: DerNode): DerNode[] {
  if ((node.tag & 0x20) === 0) throw fault(`element 0x${node.tag.toString(16)} is not constructed`);
  const out: DerNode[] = [];
  let rest = node.content;
  while (rest.length > 0) {
    const child = readDer(rest);
    out.push(child);
    rest = rest.subarray(child.der.length);
  }
  return out;
}

export function expectTag(node: DerNode | undefined, tag: number, what: string): DerNode {
  if (!node || node.tag !== tag) throw fault(`expected ${what}`);
  return node;
}

export function derLength(length: number): number[] {
  if (length < 0x80) return [length];
  const bytes: number[] = [];
  for (let n = length; n > 0; n = Math.floor(n / 256)) bytes.unshift(n & 255);
  return [0x80 | bytes.length, ...bytes];
}

export function objectIdentifier(content: Uint8Array): string {
  if (content.length === 0) throw fault("empty object identifier");
  const parts: number[] = [];
  let value = 0;
  for (const byte of content) {
    value = value * 128 + (byte & 0x7f);
    if ((byte & 0x80) === 0) {
      parts.push(value);
      value = 0;
    }
  }
  const first = parts.shift()!;
  const head = first < 80 ? [Math.floor(first / 40), first % 40] : [2, first - 80];
  return [...head, ...parts].join(".");
}
