// The ESC/POS command sequences of the job builder: QR, barcode, cut, drawer pulse and raster bands.
import { boundedParam, byteParam, wordParam } from "./escpos-values";
import type { QrErrorCorrection } from "./qr-capacity";
import type { CutMode, DrawerPin, DrawerPort, PrinterProfile } from "./printer-profile";

const ESC = 0x1b;
const GS = 0x1d;

/** ESC d n: feed n lines. */
export const feedLines = (lines: number): number[] => [ESC, 0x64, byteParam("lines", lines)];

export interface QrSymbol {
  readonly model: 1 | 2;
  readonly moduleSize: number;
  readonly errorCorrection: QrErrorCorrection;
}

const QR_LEVEL: Record<QrErrorCorrection, number> = { L: 0x30, M: 0x31, Q: 0x32, H: 0x33 };

/** Largest QR payload: its length plus three must fit the two-byte store length. */
export const QR_MAX_PAYLOAD = 65532;

export const qrModuleSize = (moduleSize: number): number =>
  boundedParam(moduleSize, 1, 16, `QR module size must be 1..16, got ${moduleSize}`);

export function qrSequence(data: Uint8Array, { model, moduleSize, errorCorrection }: QrSymbol): number[] {
  const size = qrModuleSize(moduleSize);
  if (data.length > QR_MAX_PAYLOAD) throw new RangeError(`QR payload too large: ${data.length} bytes`);
  return [
    ...[GS, 0x28, 0x6b, 0x04, 0x00, 0x31, 0x41, model === 1 ? 0x31 : 0x32, 0x00],
    ...[GS, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x43, size],
    ...[GS, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x45, QR_LEVEL[errorCorrection]],
    ...[GS, 0x28, 0x6b, ...wordParam(data.length + 3), 0x31, 0x50, 0x30, ...data],
    ...[GS, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x51, 0x30],
  ];
}

export type Symbology = "UPC-A" | "UPC-E" | "EAN13" | "EAN8" | "CODE39" | "ITF" | "CODABAR" | "CODE93" | "CODE128";
export type HriPosition = "none" | "above" | "below" | "both";

export interface BarcodeSymbol {
  readonly symbology: Symbology;
  readonly height: number;
  readonly width: number;
  readonly hri: HriPosition;
  readonly hriFont: "A" | "B";
}

const SYMBOLOGY: Record<Symbology, number> = {
  "UPC-A": 65,
  "UPC-E": 66,
  EAN13: 67,
  EAN8: 68,
  CODE39: 69,
  ITF: 70,
  CODABAR: 71,
  CODE93: 72,
  CODE128: 73,
};
const HRI: Record<HriPosition, number> = { none: 0, above: 1, below: 2, both: 3 };
const LEFT_BRACE = 0x7b;

// Each character's code, refusing what a barcode cannot carry (outside printable ASCII).
function printableCodes(text: string, refusal: (char: string) => string): number[] {
  return Array.from(text, (char) => {
    const code = char.codePointAt(0) as number;
    if (code < 32 || code > 126) throw new RangeError(refusal(char));
    return code;
  });
}

/** A text in CODE128 code set B form: "{B", then each character, with "{" written twice. */
function code128B(text: string): number[] {
  const codes = printableCodes(text, (char) => `CODE128-B cannot encode ${JSON.stringify(char)}`);
  return [LEFT_BRACE, 0x42, ...codes.flatMap((code) => (code === LEFT_BRACE ? [code, code] : [code]))];
}

function barcodeData(text: string, symbology: Symbology): number[] {
  if (symbology === "CODE128") return code128B(text);
  // The other symbologies take their characters as they are; there is no code set to select.
  return printableCodes(text, (char) => `${symbology} cannot encode ${JSON.stringify(char)}`);
}

export function barcodeSequence(text: string, { symbology, height, width, hri, hriFont }: BarcodeSymbol): number[] {
  const h = boundedParam(height, 1, 255, `barcode height must be 1..255 dots, got ${height}`);
  const w = boundedParam(width, 2, 6, `barcode module width must be 2..6, got ${width}`);
  const data = barcodeData(text, symbology);
  if (data.length > 255) throw new RangeError(`barcode data must be <= 255 bytes, got ${data.length}`);
  return [
    ...[GS, 0x68, h],
    ...[GS, 0x77, w],
    ...[GS, 0x48, HRI[hri]],
    ...[GS, 0x66, hriFont === "A" ? 0 : 1],
    ...[GS, 0x6b, SYMBOLOGY[symbology], data.length, ...data],
  ];
}

const NO_CUTTER_FEED = 5;

export function cutSequence(profile: PrinterProfile, requested: CutMode | null): number[] {
  if (!profile.cutter) return feedLines(NO_CUTTER_FEED);
  const mode = requested ?? profile.cutter.mode;
  const { feedBeforeCut } = profile.cutter;
  if (feedBeforeCut > 0) return [...feedLines(feedBeforeCut), GS, 0x56, mode === "full" ? 0 : 1];
  // Feed-and-cut with no extra feed.
  return [GS, 0x56, mode === "full" ? 65 : 66, 0];
}

// Half the time in milliseconds, halves up, capped at the byte's 255.
function pulseUnits(name: string, ms: number): number {
  if (!Number.isFinite(ms) || ms < 0) throw new RangeError(`${name} must be >= 0, got ${ms}`);
  return Math.min(255, Math.floor(ms / 2 + 0.5));
}

/** ESC p: the drawer port's pulse, on the requested pin or the port's own. */
export function drawerPulse(port: DrawerPort, pin: DrawerPin | null = null): number[] {
  return [
    ESC,
    0x70,
    (pin ?? port.pin) === 2 ? 0 : 1,
    pulseUnits("onTimeMs", port.onTimeMs),
    pulseUnits("offTimeMs", port.offTimeMs),
  ];
}

/** One dot per bit, rows of ceil(width / 8) bytes, most significant bit leftmost, 1 = black. */
export interface Bitmap {
  readonly width: number;
  readonly height: number;
  readonly data: Uint8Array;
}

export type RasterMode = "normal" | "double-width" | "double-height" | "quadruple";

const RASTER_MODE: Record<RasterMode, number> = { normal: 0, "double-width": 1, "double-height": 2, quadruple: 3 };

export interface RasterOptions {
  readonly mode?: RasterMode;
  readonly bandHeight?: number;
  readonly closeLineSpacing?: boolean;
}

/** GS v 0 in bands of at most bandHeight rows; with several bands, zero line spacing so they touch. */
export function rasterSequence(
  { width, height, data }: Bitmap,
  { mode = "normal", bandHeight = 255, closeLineSpacing = true }: RasterOptions = {},
): number[] {
  if (!(bandHeight > 0)) throw new RangeError(`bandHeight must be > 0, got ${bandHeight}`);
  const bytesPerRow = Math.ceil(width / 8);
  const expected = bytesPerRow * height;
  if (data.length !== expected) {
    throw new RangeError(
      `bitmap data is ${data.length} bytes, expected ${expected} (${width}\u00d7${height} at ${bytesPerRow} bytes/row)`,
    );
  }
  if (bytesPerRow > 65535) throw new RangeError(`bitmap too wide: ${width} dots`);
  if (height === 0) return [];
  const bands: number[] = [];
  for (let top = 0; top < height; top += bandHeight) {
    const rows = Math.min(bandHeight, height - top);
    bands.push(GS, 0x76, 0x30, RASTER_MODE[mode], ...wordParam(bytesPerRow), ...wordParam(rows));
    for (const byte of data.subarray(top * bytesPerRow, (top + rows) * bytesPerRow)) bands.push(byte);
  }
  if (height <= bandHeight || !closeLineSpacing) return bands;
  return [ESC, 0x33, 0, ...bands, ESC, 0x32];
}
