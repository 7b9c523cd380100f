// Classes of thermal receipt printer: paper, columns, code page, cutter and drawer port.
import type { CodePageId } from "./code-pages";

export interface PrinterProfile {
  readonly id: string;
  readonly label: string;
  readonly paperWidthMm: number;
  readonly columns: number;
  readonly dotsPerLine: number;
  readonly raster: { readonly bandHeight: number } | null;
  readonly codePage: CodePageId;
  /** n of the printer's ESC t n that selects codePage. */
  readonly codePageCommand: number;
  readonly cutter: { readonly mode: CutMode; readonly feedBeforeCut: number } | null;
  readonly drawer: DrawerPort | null;
  readonly nativeQr: boolean;
  readonly nativeBarcode: boolean;
  readonly arabicStrategy: "raster";
}

export type CutMode = "full" | "partial";
export type DrawerPin = 2 | 5;

export interface DrawerPort {
  readonly pin: DrawerPin;
  readonly onTimeMs: number;
  readonly offTimeMs: number;
}

export const DEFAULT_DRAWER: DrawerPort = Object.freeze({ pin: 2, onTimeMs: 50, offTimeMs: 500 });

const PARTIAL_CUT = Object.freeze({ mode: "partial", feedBeforeCut: 4 } as const);

function profile(id: string, label: string, paperWidthMm: 58 | 80, codePage: "cp1256" | "cp864"): PrinterProfile {
  const wide = paperWidthMm === 80;
  return Object.freeze({
    id,
    label,
    paperWidthMm,
    columns: wide ? 48 : 32,
    dotsPerLine: wide ? 576 : 384,
    raster: Object.freeze({ bandHeight: wide ? 255 : 128 }),
    codePage,
    codePageCommand: codePage === "cp864" ? 37 : 50,
    cutter: wide ? PARTIAL_CUT : null,
    drawer: DEFAULT_DRAWER,
    nativeQr: true,
    nativeBarcode: true,
    arabicStrategy: "raster",
  });
}

export const GENERIC_58 = profile("generic-58", "Generic 58mm (POS-58 / XP-58 class)", 58, "cp1256");
export const GENERIC_80 = profile("generic-80", "Generic 80mm (POS-80 / XP-80 class)", 80, "cp1256");

/** The built-in profiles, in the order they are registered. */
export const BUILT_IN_PROFILES: readonly PrinterProfile[] = Object.freeze([
  GENERIC_58,
  GENERIC_80,
  profile("xprinter-58", "XPrinter XP-58IIH", 58, "cp1256"),
  profile("xprinter-80", "XPrinter XP-80C / XP-N160II", 80, "cp1256"),
  profile("rongta-58", "Rongta RP58", 58, "cp864"),
  profile("gprinter-80", "Gprinter GP-80250 series", 80, "cp1256"),
  profile("epson-tm-t82", "Epson TM-T82 (80mm)", 80, "cp864"),
]);

export const DEFAULT_PROFILE = GENERIC_80;
