// Reads a single-byte character set from the system's iconv, one byte at a time, so that a byte
// the set leaves unmapped shows up as a refusal rather than shifting the bytes after it.
import { spawnSync } from "node:child_process";

/** The code point of each of the 256 bytes, or null where iconv refuses the byte. */
export function readCodePageFromIconv(charset: string): (number | null)[] {
  return Array.from({ length: 256 }, (_, byte) => {
    const result = spawnSync("iconv", ["-f", charset, "-t", "UTF-32BE"], { input: Uint8Array.of(byte) });
    if (result.error) throw result.error;
    if (result.status !== 0 || result.stdout.length !== 4) return null;
    return result.stdout.readUInt32BE(0);
  });
}
