// A receipt as lines already padded to the roll's columns, and the pieces every layout is built from.
import { codePage } from "../sales/printer/code-pages";
import type { PrinterProfile } from "../sales/printer/printer-profile";
import type { TextDirection } from "../sales/printer/reorder";
import { width } from "../sales/printer/width";
import { joinCells, labelValueCells, padText, ruleText, type Align, type Cell, type Measure } from "./text-fit";

export type LayoutElement =
  | {
      readonly kind: "text";
      readonly text: string;
      readonly align: Align;
      readonly bold: boolean;
      readonly scale: 1 | 2;
      /** Present when the element is one table row of already padded cells. */
      readonly cells?: readonly string[];
    }
  | { readonly kind: "qr"; readonly data: string; readonly moduleSize?: number }
  | { readonly kind: "barcode"; readonly data: string }
  | { readonly kind: "feed"; readonly lines: number }
  | { readonly kind: "cut" }
  | { readonly kind: "drawer" };

export interface ReceiptLayout {
  readonly width: number;
  readonly direction: TextDirection;
  readonly elements: readonly LayoutElement[];
}

const RTL_LANGUAGES = new Set(["ar", "he", "fa", "ur"]);

export function directionOf(locale: string): TextDirection {
  const language = (locale.split(/[-_]/)[0] ?? "").toLowerCase();
  return RTL_LANGUAGES.has(language) ? "rtl" : "ltr";
}

/** Cells as the roll prints them; a raster page always joins lam and alef, as shaping does. */
export function layoutMeasure(profile: PrinterProfile, raster: boolean): Measure {
  const collapseLamAlef = raster || codePage(profile.codePage).presentationForms;
  return (text) => width(text, { collapseLamAlef });
}

export interface TextStyle {
  readonly bold?: boolean;
  readonly scale?: 1 | 2;
}

/** Collects the elements of one layout on a roll of some columns, in one direction. */
export class LayoutWriter {
  private readonly elements: LayoutElement[] = [];

  constructor(
    readonly columns: number,
    readonly direction: TextDirection,
    readonly measure: Measure,
  ) {}

  /** The side a line starts reading from. */
  get start(): Align {
    return this.direction === "rtl" ? "right" : "left";
  }

  text(text: string, align: Align, { bold = false, scale = 1 }: TextStyle = {}, cells?: readonly string[]): void {
    this.elements.push(Object.freeze({ kind: "text", text, align, bold, scale, ...(cells ? { cells: Object.freeze(cells) } : {}) }));
  }

  centred(text: string | null | undefined, style: TextStyle = {}): void {
    if (!text) return;
    this.text(padText(this.measure, text, this.columnsAt(style), "center"), "center", style);
  }

  /** Columns a line has at the style's scale: half of them at double size. */
  columnsAt(style: TextStyle = {}): number {
    return style.scale === 2 ? Math.floor(this.columns / 2) : this.columns;
  }

  /** A text at the reading start, over the full width. */
  atStart(text: string, style: TextStyle = {}): void {
    this.text(padText(this.measure, text, this.columnsAt(style), this.start), this.start, style);
  }

  row(label: string, value: string, style: TextStyle = {}, columns = this.columns): void {
    const { cells, text } = labelValueCells(this.measure, label, value, columns, this.direction);
    this.text(text, "left", style, cells);
  }

  /** One table row of cells, in the layout's direction. */
  cellsRow(cells: readonly Cell[], style: TextStyle = {}): void {
    const joined = joinCells(this.measure, cells, this.direction);
    this.text(joined.text, "left", style, joined.cells);
  }

  rule(char = "-"): void {
    this.text(ruleText(this.columns, char), "left");
  }

  push(element: LayoutElement): void {
    this.elements.push(Object.freeze(element));
  }

  /** The closing feed, longer without a cutter so the tear clears the print head, and the cut. */
  finish(profile: PrinterProfile): void {
    this.push({ kind: "feed", lines: profile.cutter ? 2 : 5 });
    if (profile.cutter) this.push({ kind: "cut" });
  }

  layout(): ReceiptLayout {
    return Object.freeze({ width: this.columns, direction: this.direction, elements: Object.freeze([...this.elements]) });
  }
}
