// Reads a single-byte character set from the system's iconv in one run: each byte goes between
// "[" and "]" and iconv drops the bytes it cannot read (-c), so an empty pair marks a byte the
// set leaves unmapped. Brackets are the same bytes in every set read here.
import { spawnSync } from "node:child_process";

/** The iconv charset each printer code page is read from. */
export const ICONV_CHARSETS = {
  cp437: "IBM437",
  cp1256: "WINDOWS-1256",
  cp864: "IBM864",
} as const;

const OPEN = 0x5b;
const CLOSE = 0x5d;

/** The code point of each of the 256 bytes, or null where iconv refuses the byte. */
export function readCodePageFromIconv(charset: string): (number | null)[] {
  const input = Uint8Array.from({ length: 256 * 3 }, (_, i) => [OPEN, Math.floor(i / 3), CLOSE][i % 3] as number);
  const result = spawnSync("iconv", ["-c", "-f", charset, "-t", "UTF-32BE"], { input });
  if (result.error) throw result.error;
  const out = Array.from({ length: result.stdout.length / 4 }, (_, i) => result.stdout.readUInt32BE(i * 4));
  const table: (number | null)[] = [];
  let i = 0;
  while (i < out.length) {
    if (out[i] !== OPEN) throw new Error(`iconv ${charset}: expected "[" at code point ${i}`);
    // "[]" then the next "[" (or the end) is an unmapped byte; anything else is the byte's code point.
    const empty = out[i + 1] === CLOSE && (i + 2 === out.length || out[i + 2] === OPEN);
    table.push(empty ? null : (out[i + 1] as number));
    if (!empty && out[i + 2] !== CLOSE) {
      throw new Error(`iconv ${charset}: byte ${table.length - 1} is not one code point`);
    }
    i += empty ? 2 : 3;
  }
  if (table.length !== 256) throw new Error(`iconv ${charset}: read ${table.length} bytes, expected 256`);
  return table;
}
