// How wide a QR symbol or a barcode prints, in dots, so that a layout can tell whether it fits.
import { qrModules, qrVersionFor, type QrErrorCorrection } from "./qr-capacity";

export const QR_QUIET_ZONE_MODULES = 4;

export interface QrFit {
  readonly version: number;
  /** Modules across the symbol, quiet zone not included. */
  readonly modules: number;
  readonly moduleSize: number;
  /** Dots across the symbol with its quiet zone on both sides. */
  readonly dots: number;
}

const qrDots = (modules: number, moduleSize: number): number => (modules + 2 * QR_QUIET_ZONE_MODULES) * moduleSize;

/**
 * The module size a QR of this many bytes prints at on a line of dotsPerLine: the asked size, or the
 * largest that fits the symbol and its quiet zone (never below 1). The version is the smallest whose
 * byte-mode capacity holds the bytes, the worst case for any mode the printer may choose. Null when
 * no version holds the bytes.
 */
export function fitQr(
  byteLength: number,
  level: QrErrorCorrection,
  moduleSize: number,
  dotsPerLine: number,
): QrFit | null {
  const version = qrVersionFor(byteLength, level);
  if (version === null) return null;
  const modules = qrModules(version);
  const fitted = qrDots(modules, moduleSize) <= dotsPerLine
    ? moduleSize
    : Math.max(1, Math.floor(dotsPerLine / qrDots(modules, 1)));
  return { version, modules, moduleSize: fitted, dots: qrDots(modules, fitted) };
}

const CODE128_SYMBOL_MODULES = 11;
const CODE128_STOP_MODULES = 13;

/** Dots across a CODE128 symbol of this many characters: start, characters and check, then the stop. */
export const code128Dots = (characters: number, moduleWidth: number): number =>
  (CODE128_SYMBOL_MODULES * (characters + 2) + CODE128_STOP_MODULES) * moduleWidth;

const PRINTABLE_ASCII = /^[\x20-\x7e]{1,40}$/;
const BARCODE_MODULE = 2;

/**
 * Whether a CODE128 symbol of this text prints whole on this paper: a symbol wider than the paper is cut or
 * skipped by the printer, and text outside printable ASCII cannot be carried at all.
 */
export function barcodeFits(data: string, profile: { readonly dotsPerLine: number }): boolean {
  return PRINTABLE_ASCII.test(data) && code128Dots(data.length, BARCODE_MODULE) <= profile.dotsPerLine;
}
