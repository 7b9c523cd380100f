// Byte arrays cross the command bridge as JSON arrays of numbers 0..255.
export function toNumberArray(bytes: Uint8Array): number[] {
  return Array.from(bytes);
}

export function fromNumberArray(value: unknown, what: string): Uint8Array {
  if (!Array.isArray(value) || !value.every((n) => Number.isInteger(n) && n >= 0 && n <= 255)) {
    throw new TypeError(`${what} did not answer an array of bytes`);
  }
  return Uint8Array.from(value as number[]);
}
