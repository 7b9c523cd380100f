// An immutable ESC/POS job: each operation gives a new builder with one more op, and build turns
// the ops into the bytes for the builder's printer profile.
import { encode } from "./encode";
import { byteParam } from "./escpos-values";
import {
  barcodeSequence,
  cutSequence,
  drawerPulse,
  feedLines,
  qrModuleSize,
  qrSequence,
  rasterSequence,
  type BarcodeSymbol,
  type Bitmap,
  type QrSymbol,
} from "./escpos-sequences";
import { code128Dots, fitQr, type QrFit } from "./printed-width";
import { DEFAULT_PROFILE, type CutMode, type DrawerPin, type PrinterProfile } from "./printer-profile";
import type { TextDirection, VisualOrder } from "./reorder";

export type Alignment = "left" | "center" | "right";

export type EscPosOp =
  | { readonly kind: "raw"; readonly bytes: Uint8Array }
  | { readonly kind: "text"; readonly value: string; readonly newline: boolean }
  | { readonly kind: "cells"; readonly values: readonly string[] }
  | { readonly kind: "bold"; readonly on: boolean }
  | { readonly kind: "align"; readonly value: Alignment }
  | { readonly kind: "scale"; readonly value: number }
  | { readonly kind: "qr"; readonly data: string; readonly options: QrSymbol }
  | { readonly kind: "barcode"; readonly data: string; readonly options: BarcodeSymbol }
  | { readonly kind: "feed"; readonly lines: number }
  | { readonly kind: "cut"; readonly mode: CutMode | null }
  | { readonly kind: "drawer"; readonly pin: DrawerPin | null }
  | { readonly kind: "raster"; readonly bitmap: Bitmap };

export interface BuilderOptions {
  readonly direction: TextDirection;
  /** Visual order of plain text; table cells always use "cell". */
  readonly order: VisualOrder;
  /** Begin the job with ESC @ and the profile's ESC t. */
  readonly initialise: boolean;
}

const DEFAULT_OPTIONS: BuilderOptions = Object.freeze({ direction: "rtl", order: "paragraph", initialise: true });
const DEFAULT_QR: QrSymbol = Object.freeze({ model: 2, moduleSize: 5, errorCorrection: "M" });
const DEFAULT_BARCODE: BarcodeSymbol = Object.freeze({
  symbology: "CODE128",
  height: 80,
  width: 2,
  hri: "below",
  hriFont: "B",
});

const ESC = 0x1b;
const GS = 0x1d;
const LF = 0x0a;
const ALIGN: Record<Alignment, number> = { left: 0, center: 1, right: 2 };
const utf8 = new TextEncoder();

export class EscPosBuilder {
  private constructor(
    readonly profile: PrinterProfile,
    readonly options: BuilderOptions,
    readonly ops: readonly EscPosOp[],
  ) {
    Object.freeze(this);
  }

  static create(profile: PrinterProfile = DEFAULT_PROFILE, options: Partial<BuilderOptions> = {}): EscPosBuilder {
    return new EscPosBuilder(profile, Object.freeze({ ...DEFAULT_OPTIONS, ...options }), Object.freeze([]));
  }

  get columns(): number {
    return this.profile.columns;
  }

  private with(op: EscPosOp): EscPosBuilder {
    return new EscPosBuilder(this.profile, this.options, Object.freeze([...this.ops, Object.freeze(op)]));
  }

  init(): EscPosBuilder {
    return this.raw(Uint8Array.of(ESC, 0x40));
  }

  text(value: string): EscPosBuilder {
    return this.with({ kind: "text", value, newline: false });
  }

  line(value = ""): EscPosBuilder {
    return this.with({ kind: "text", value, newline: true });
  }

  /** Several texts side by side, each laid out as one table cell, then a line feed. */
  lineCells(values: readonly string[]): EscPosBuilder {
    return this.with({ kind: "cells", values: Object.freeze([...values]) });
  }

  /** A line of the first character of char across the paper. */
  rule(char = "-"): EscPosBuilder {
    const [first = "-"] = char;
    return this.line(first.repeat(this.columns));
  }

  bold(on = true): EscPosBuilder {
    return this.with({ kind: "bold", on });
  }

  align(value: Alignment): EscPosBuilder {
    return this.with({ kind: "align", value });
  }

  /** 2 is double width and height; anything else is normal size. */
  size(value: number): EscPosBuilder {
    return this.with({ kind: "scale", value });
  }

  qr(data: string, options: Partial<QrSymbol> = {}): EscPosBuilder {
    return this.with({ kind: "qr", data, options: Object.freeze({ ...DEFAULT_QR, ...options }) });
  }

  barcode(data: string, options: Partial<BarcodeSymbol> = {}): EscPosBuilder {
    return this.with({ kind: "barcode", data, options: Object.freeze({ ...DEFAULT_BARCODE, ...options }) });
  }

  feed(lines = 1): EscPosBuilder {
    return this.with({ kind: "feed", lines });
  }

  cut(mode: CutMode | null = null): EscPosBuilder {
    return this.with({ kind: "cut", mode });
  }

  drawer(pin: DrawerPin | null = null): EscPosBuilder {
    return this.with({ kind: "drawer", pin });
  }

  raster(bitmap: Bitmap): EscPosBuilder {
    return this.with({ kind: "raster", bitmap });
  }

  /** Bytes sent as they are; the builder keeps its own copy. */
  raw(bytes: Uint8Array): EscPosBuilder {
    return this.with({ kind: "raw", bytes: Uint8Array.from(bytes) });
  }

  /**
   * How a QR of this text prints on this builder's paper: its version, and the module size and dots
   * once shrunk to fit the line. Null when no QR version holds the text.
   */
  qrFit(data: string, options: Partial<QrSymbol> = {}): QrFit | null {
    const { moduleSize, errorCorrection } = { ...DEFAULT_QR, ...options };
    return fitQr(utf8.encode(data).length, errorCorrection, moduleSize, this.profile.dotsPerLine);
  }

  /** Dots across a CODE128 barcode of this text at the given module width (default 2). */
  barcodeDots(data: string, width = DEFAULT_BARCODE.width): number {
    return code128Dots(Array.from(data).length, width);
  }

  /** The whole job's bytes; a value out of range fails the job with a RangeError and no bytes. */
  build(): Uint8Array {
    const out: number[] = [];
    if (this.options.initialise) out.push(ESC, 0x40, ESC, 0x74, byteParam("page", this.profile.codePageCommand));
    for (const op of this.ops) this.emit(op, out);
    return Uint8Array.from(out);
  }

  private encodeText(value: string, order: VisualOrder): Uint8Array {
    return encode(value, this.profile.codePage, this.options.direction, order);
  }

  private emit(op: EscPosOp, out: number[]): void {
    const push = (bytes: ArrayLike<number>): void => {
      for (let i = 0; i < bytes.length; i++) out.push(bytes[i] as number);
    };
    switch (op.kind) {
      case "raw":
        return push(op.bytes);
      case "text":
        push(this.encodeText(op.value, this.options.order));
        if (op.newline) out.push(LF);
        return;
      case "cells":
        for (const value of op.values) push(this.encodeText(value, "cell"));
        out.push(LF);
        return;
      case "align":
        return push([ESC, 0x61, ALIGN[op.value]]);
      case "bold":
        return push([ESC, 0x45, op.on ? 1 : 0]);
      case "scale":
        return push([GS, 0x21, op.value === 2 ? 0x11 : 0x00]);
      case "qr":
        return push(this.qrBytes(op.data, op.options));
      case "barcode":
        return push(barcodeSequence(op.data, op.options));
      case "feed":
        return push(feedLines(op.lines));
      case "cut":
        return push(cutSequence(this.profile, op.mode));
      case "drawer":
        if (this.profile.drawer) push(drawerPulse(this.profile.drawer, op.pin));
        return;
      case "raster":
        return push(rasterSequence(op.bitmap, { bandHeight: this.profile.raster?.bandHeight ?? 255 }));
    }
  }

  // A symbol wider than the paper would be clipped or dropped: it goes out at the largest module
  // size whose symbol and quiet zone fit the line.
  private qrBytes(data: string, options: QrSymbol): number[] {
    const bytes = utf8.encode(data);
    const asked = qrModuleSize(options.moduleSize);
    const fit = fitQr(bytes.length, options.errorCorrection, asked, this.profile.dotsPerLine);
    return qrSequence(bytes, fit ? { ...options, moduleSize: fit.moduleSize } : options);
  }
}
