// QR Code model 2 byte-mode capacity per version and error-correction level, from the standard's
// block table: the data codewords a symbol holds, less the mode and character-count bits.

export type QrErrorCorrection = "L" | "M" | "Q" | "H";

export const QR_MAX_VERSION = 40;

/** Error-correction codewords per block, versions 1 to 40 (index version - 1). */
export const QR_EC_CODEWORDS_PER_BLOCK: Record<QrErrorCorrection, readonly number[]> = {
  L: [7, 10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28, 28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30],
  M: [10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26, 26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28],
  Q: [13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30, 28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30],
  H: [17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28, 30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30],
};

/** Error-correction blocks, versions 1 to 40 (index version - 1). */
export const QR_EC_BLOCKS: Record<QrErrorCorrection, readonly number[]> = {
  L: [1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 6, 6, 6, 6, 7, 8, 8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25],
  M: [1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16, 17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49],
  Q: [1, 1, 2, 2, 4, 4, 6, 6, 8, 8, 8, 10, 12, 16, 12, 17, 16, 18, 21, 20, 23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68],
  H: [1, 1, 2, 4, 4, 4, 5, 6, 8, 8, 11, 11, 16, 16, 18, 16, 19, 21, 25, 25, 25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81],
};

export const qrModules = (version: number): number => 17 + 4 * version;

// Modules left for codewords once finder, timing, alignment, format and version patterns are placed.
function dataModules(version: number): number {
  const side = qrModules(version);
  let modules = side * side - 3 * 64 - 2 * (side - 16) - 31;
  if (version >= 2) {
    const align = Math.floor(version / 7) + 2;
    modules -= 25 * (align * align - 3) - 10 * (align - 2);
  }
  if (version >= 7) modules -= 36;
  return modules;
}

/** Data codewords of a symbol: all its codewords less those of error correction. */
export function qrDataCodewords(version: number, level: QrErrorCorrection): number {
  const index = version - 1;
  const ecCodewords = (QR_EC_CODEWORDS_PER_BLOCK[level][index] as number) * (QR_EC_BLOCKS[level][index] as number);
  return Math.floor(dataModules(version) / 8) - ecCodewords;
}

function byteCapacity(version: number, level: QrErrorCorrection): number {
  const countBits = version <= 9 ? 8 : 16;
  return Math.floor((qrDataCodewords(version, level) * 8 - 4 - countBits) / 8);
}

/** Bytes a byte-mode symbol holds, indexed by version - 1 for each level. */
export const QR_BYTE_CAPACITY = Object.freeze(
  Object.fromEntries(
    (["L", "M", "Q", "H"] as const).map((level) => [
      level,
      Object.freeze(Array.from({ length: QR_MAX_VERSION }, (_, i) => byteCapacity(i + 1, level))),
    ]),
  ) as Record<QrErrorCorrection, readonly number[]>,
);

/** The smallest version whose byte-mode capacity at this level holds the bytes, or null when none does. */
export function qrVersionFor(byteLength: number, level: QrErrorCorrection): number | null {
  const version = QR_BYTE_CAPACITY[level].findIndex((capacity) => capacity >= byteLength) + 1;
  return version === 0 ? null : version;
}
