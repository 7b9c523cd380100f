// A QR Code model 2 encoder (byte mode, level M, versions 1 to 22) for receipts drawn as HTML and
// the customer display; thermal printers draw their own symbol from the bytes.
import { QR_BYTE_CAPACITY, QR_EC_BLOCKS, QR_EC_CODEWORDS_PER_BLOCK, qrDataCodewords, qrModules } from "../sales/printer/qr-capacity";

export interface QrCode {
  readonly version: number;
  readonly size: number;
  readonly maskPattern: number;
  /** Rows of modules, true = dark. */
  readonly modules: readonly (readonly boolean[])[];
}

export const QR_TEXT_MAX_VERSION = 22;

// Level M's two format bits.
const LEVEL_M_BITS = 0b00;

function bytesOf(text: string): number[] {
  const bytes: number[] = [];
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code > 0xff) throw new RangeError("encodeQrText expects single-byte text; encode UTF-8 first");
    bytes.push(code);
  }
  return bytes;
}

function versionFor(length: number): number {
  const capacities = QR_BYTE_CAPACITY.M;
  for (let version = 1; version <= QR_TEXT_MAX_VERSION; version++) {
    if ((capacities[version - 1] as number) >= length) return version;
  }
  const most = capacities[QR_TEXT_MAX_VERSION - 1] as number;
  throw new RangeError(`payload of ${length} bytes exceeds QR version ${QR_TEXT_MAX_VERSION}-M capacity (${most} bytes)`);
}

function dataCodewords(bytes: readonly number[], version: number): number[] {
  const capacityBits = qrDataCodewords(version, "M") * 8;
  const bits: number[] = [];
  const put = (value: number, length: number) => {
    for (let i = length - 1; i >= 0; i--) bits.push((value >>> i) & 1);
  };
  put(0b0100, 4);
  put(bytes.length, version <= 9 ? 8 : 16);
  for (const byte of bytes) put(byte, 8);
  put(0, Math.min(4, capacityBits - bits.length));
  put(0, (8 - (bits.length % 8)) % 8);
  const codewords: number[] = [];
  for (let i = 0; i < bits.length; i += 8) codewords.push(bits.slice(i, i + 8).reduce((acc, bit) => (acc << 1) | bit, 0));
  for (let pad = 0xec; codewords.length < capacityBits / 8; pad ^= 0xec ^ 0x11) codewords.push(pad);
  return codewords;
}

// GF(256) over x^8 + x^4 + x^3 + x^2 + 1.
function gfMultiply(a: number, b: number): number {
  let product = 0;
  for (let i = 7; i >= 0; i--) {
    product = (product << 1) ^ ((product >>> 7) * 0x11d);
    product ^= ((b >>> i) & 1) * a;
  }
  return product & 0xff;
}

function generator(degree: number): number[] {
  const coefficients = new Array<number>(degree).fill(0);
  coefficients[degree - 1] = 1;
  let root = 1;
  for (let i = 0; i < degree; i++) {
    for (let j = 0; j < degree; j++) {
      coefficients[j] = gfMultiply(coefficients[j] as number, root) ^ (coefficients[j + 1] ?? 0);
    }
    root = gfMultiply(root, 0x02);
  }
  return coefficients;
}

function remainder(data: readonly number[], divisor: readonly number[]): number[] {
  const result = new Array<number>(divisor.length).fill(0);
  for (const byte of data) {
    const factor = byte ^ (result.shift() as number);
    result.push(0);
    divisor.forEach((coefficient, i) => {
      result[i] = (result[i] as number) ^ gfMultiply(coefficient, factor);
    });
  }
  return result;
}

// Data split into the version's blocks, each with its error correction, then interleaved.
function interleave(data: readonly number[], version: number): number[] {
  const blockCount = QR_EC_BLOCKS.M[version - 1] as number;
  const ecLength = QR_EC_CODEWORDS_PER_BLOCK.M[version - 1] as number;
  const shortLength = Math.floor(data.length / blockCount);
  const longBlocks = data.length % blockCount;
  const divisor = generator(ecLength);
  const blocks: { data: number[]; ec: number[] }[] = [];
  let offset = 0;
  for (let b = 0; b < blockCount; b++) {
    const length = shortLength + (b >= blockCount - longBlocks ? 1 : 0);
    const part = data.slice(offset, offset + length);
    offset += length;
    blocks.push({ data: part, ec: remainder(part, divisor) });
  }
  const out: number[] = [];
  for (let i = 0; i <= shortLength; i++) for (const block of blocks) if (i < block.data.length) out.push(block.data[i] as number);
  for (let i = 0; i < ecLength; i++) for (const block of blocks) out.push(block.ec[i] as number);
  return out;
}

function alignmentCentres(version: number): number[] {
  if (version === 1) return [];
  const count = Math.floor(version / 7) + 2;
  const size = qrModules(version);
  const step = Math.ceil((version * 4 + 4) / (count * 2 - 2)) * 2;
  const centres = [6];
  for (let position = size - 7; centres.length < count; position -= step) centres.splice(1, 0, position);
  return centres;
}

class Matrix {
  readonly dark: boolean[][];
  readonly reserved: boolean[][];

  constructor(readonly size: number) {
    this.dark = Array.from({ length: size }, () => new Array<boolean>(size).fill(false));
    this.reserved = Array.from({ length: size }, () => new Array<boolean>(size).fill(false));
  }

  fix(x: number, y: number, dark: boolean): void {
    (this.dark[y] as boolean[])[x] = dark;
    (this.reserved[y] as boolean[])[x] = true;
  }
}

function drawFunctionPatterns(m: Matrix, version: number): void {
  const { size } = m;
  for (let i = 0; i < size; i++) {
    m.fix(6, i, i % 2 === 0);
    m.fix(i, 6, i % 2 === 0);
  }
  for (const [cx, cy] of [[3, 3], [size - 4, 3], [3, size - 4]] as const) {
    for (let dy = -4; dy <= 4; dy++) {
      for (let dx = -4; dx <= 4; dx++) {
        const x = cx + dx;
        const y = cy + dy;
        if (x < 0 || y < 0 || x >= size || y >= size) continue;
        const ring = Math.max(Math.abs(dx), Math.abs(dy));
        m.fix(x, y, ring !== 2 && ring !== 4);
      }
    }
  }
  const centres = alignmentCentres(version);
  for (const cy of centres) {
    for (const cx of centres) {
      const onFinder = (cx === 6 && cy === 6) || (cx === 6 && cy === size - 7) || (cx === size - 7 && cy === 6);
      if (onFinder) continue;
      for (let dy = -2; dy <= 2; dy++) {
        for (let dx = -2; dx <= 2; dx++) m.fix(cx + dx, cy + dy, Math.max(Math.abs(dx), Math.abs(dy)) !== 1);
      }
    }
  }
  drawFormat(m, 0);
  if (version >= 7) drawVersion(m, version);
}

const bit = (value: number, index: number): boolean => ((value >>> index) & 1) !== 0;

function drawFormat(m: Matrix, mask: number): void {
  const data = (LEVEL_M_BITS << 3) | mask;
  let rem = data;
  for (let i = 0; i < 10; i++) rem = (rem << 1) ^ ((rem >>> 9) * 0x537);
  const bits = ((data << 10) | rem) ^ 0x5412;
  const { size } = m;
  for (let i = 0; i <= 5; i++) m.fix(8, i, bit(bits, i));
  m.fix(8, 7, bit(bits, 6));
  m.fix(8, 8, bit(bits, 7));
  m.fix(7, 8, bit(bits, 8));
  for (let i = 9; i < 15; i++) m.fix(14 - i, 8, bit(bits, i));
  for (let i = 0; i < 8; i++) m.fix(size - 1 - i, 8, bit(bits, i));
  for (let i = 8; i < 15; i++) m.fix(8, size - 15 + i, bit(bits, i));
  m.fix(8, size - 8, true);
}

function drawVersion(m: Matrix, version: number): void {
  let rem = version;
  for (let i = 0; i < 12; i++) rem = (rem << 1) ^ ((rem >>> 11) * 0x1f25);
  const bits = (version << 12) | rem;
  for (let i = 0; i < 18; i++) {
    const a = m.size - 11 + (i % 3);
    const b = Math.floor(i / 3);
    m.fix(a, b, bit(bits, i));
    m.fix(b, a, bit(bits, i));
  }
}

function placeCodewords(m: Matrix, codewords: readonly number[]): void {
  const { size } = m;
  let i = 0;
  for (let right = size - 1; right >= 1; right -= 2) {
    if (right === 6) right = 5;
    const upward = ((right + 1) & 2) === 0;
    for (let step = 0; step < size; step++) {
      const y = upward ? size - 1 - step : step;
      for (let j = 0; j < 2; j++) {
        const x = right - j;
        if ((m.reserved[y] as boolean[])[x]) continue;
        if (i < codewords.length * 8) (m.dark[y] as boolean[])[x] = bit(codewords[i >>> 3] as number, 7 - (i & 7));
        i++;
      }
    }
  }
}

const MASKS: readonly ((x: number, y: number) => boolean)[] = [
  (x, y) => (x + y) % 2 === 0,
  (_x, y) => y % 2 === 0,
  (x) => x % 3 === 0,
  (x, y) => (x + y) % 3 === 0,
  (x, y) => (Math.floor(x / 3) + Math.floor(y / 2)) % 2 === 0,
  (x, y) => ((x * y) % 2) + ((x * y) % 3) === 0,
  (x, y) => (((x * y) % 2) + ((x * y) % 3)) % 2 === 0,
  (x, y) => (((x + y) % 2) + ((x * y) % 3)) % 2 === 0,
];

function applyMask(m: Matrix, mask: number): boolean[][] {
  const test = MASKS[mask] as (x: number, y: number) => boolean;
  return m.dark.map((row, y) => row.map((dark, x) => ((m.reserved[y] as boolean[])[x] ? dark : dark !== test(x, y))));
}

const FINDER_LIKE = [true, false, true, true, true, false, true];

function lineScore(line: readonly boolean[]): number {
  let score = 0;
  let run = 1;
  for (let i = 1; i <= line.length; i++) {
    if (i < line.length && line[i] === line[i - 1]) {
      run++;
      continue;
    }
    if (run >= 5) score += 3 + (run - 5);
    run = 1;
  }
  const light = (from: number) => from >= 0 && from + 4 <= line.length && line.slice(from, from + 4).every((d) => !d);
  for (let i = 0; i + 7 <= line.length; i++) {
    if (!FINDER_LIKE.every((d, k) => line[i + k] === d)) continue;
    if (light(i - 4) || light(i + 7)) score += 40;
  }
  return score;
}

export function penalty(modules: readonly (readonly boolean[])[]): number {
  const size = modules.length;
  let score = 0;
  for (const row of modules) score += lineScore(row);
  for (let x = 0; x < size; x++) score += lineScore(modules.map((row) => row[x] as boolean));
  for (let y = 0; y + 1 < size; y++) {
    const row = modules[y] as readonly boolean[];
    const next = modules[y + 1] as readonly boolean[];
    for (let x = 0; x + 1 < size; x++) {
      const c = row[x];
      if (row[x + 1] === c && next[x] === c && next[x + 1] === c) score += 3;
    }
  }
  const dark = modules.reduce((sum, row) => sum + row.filter(Boolean).length, 0);
  score += Math.floor(Math.abs((dark * 100) / (size * size) - 50) / 5) * 10;
  return score;
}

/** The symbol of a single-byte text: the smallest version that holds it, and the mask that scores lowest. */
export function encodeQrText(text: string): QrCode {
  const bytes = bytesOf(text);
  const version = versionFor(bytes.length);
  const size = qrModules(version);
  const matrix = new Matrix(size);
  drawFunctionPatterns(matrix, version);
  placeCodewords(matrix, interleave(dataCodewords(bytes, version), version));
  let best: { mask: number; modules: boolean[][]; score: number } | null = null;
  for (let mask = 0; mask < MASKS.length; mask++) {
    drawFormat(matrix, mask);
    const modules = applyMask(matrix, mask);
    const score = penalty(modules);
    if (!best || score < best.score) best = { mask, modules, score };
  }
  const chosen = best as { mask: number; modules: boolean[][] };
  return Object.freeze({ version, size, maskPattern: chosen.mask, modules: chosen.modules });
}

const QUIET_ZONE = 4;

/** The symbol as SVG markup, or "" when the text cannot be encoded, so a page shows no QR at all. */
export function qrCodeSvg(text: string, className?: string): string {
  let code: QrCode;
  try {
    code = encodeQrText(text);
  } catch {
    return "";
  }
  const n = code.size + 2 * QUIET_ZONE;
  const squares: string[] = [];
  code.modules.forEach((row, y) =>
    row.forEach((dark, x) => {
      if (dark) squares.push(`M${x + QUIET_ZONE},${y + QUIET_ZONE}h1v1h-1z`);
    }),
  );
  const classAttribute = className ? ` class="${className.replace(/[^A-Za-z0-9_ -]/g, "")}"` : "";
  return (
    `<svg xmlns="http://www.w3.org/2000/svg"${classAttribute} viewBox="0 0 ${n} ${n}" shape-rendering="crispEdges" role="img">` +
    `<rect width="${n}" height="${n}" fill="#fff"/><path fill="#000" d="${squares.join("")}"/></svg>`
  );
}
