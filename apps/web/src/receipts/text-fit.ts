// Fitting texts into the character columns of a roll, measured in printer cells.
import type { TextDirection } from "../sales/printer/reorder";

export type Measure = (text: string) => number;
export type Align = "left" | "center" | "right";

export interface Cell {
  readonly text: string;
  readonly width: number;
  readonly align?: Align;
}

/**
 * The longest prefix, by whole code points, that takes at most width cells. A longer prefix never
 * takes fewer cells, so the cut is searched by halves: a long text costs little more than a short one.
 */
export function clipText(measure: Measure, text: string, width: number): string {
  if (measure(text) <= width) return text;
  const chars = Array.from(text);
  let fits = 0;
  let over = chars.length;
  while (over - fits > 1) {
    const middle = (fits + over) >>> 1;
    if (measure(chars.slice(0, middle).join("")) <= width) fits = middle;
    else over = middle;
  }
  return chars.slice(0, fits).join("");
}

// A word wider than the line, cut into pieces of at most width cells in one pass; the last piece is
// returned apart, since the next word may still join it.
function cutWord(measure: Measure, word: string, width: number): { pieces: string[]; rest: string } {
  const pieces: string[] = [];
  let piece = "";
  for (const char of word) {
    if (piece !== "" && measure(piece + char) > width) {
      pieces.push(piece);
      piece = "";
    }
    piece += char;
  }
  return { pieces, rest: piece };
}

/** Exactly width cells: the clipped text with spaces after ("left"), before ("right") or around it. */
export function padText(measure: Measure, text: string, width: number, align: Align = "left"): string {
  if (width <= 0) return "";
  const clipped = clipText(measure, text, width);
  const gap = Math.max(0, width - measure(clipped));
  if (align === "right") return " ".repeat(gap) + clipped;
  if (align === "center") {
    const before = Math.floor(gap / 2);
    return " ".repeat(before) + clipped + " ".repeat(gap - before);
  }
  return clipped + " ".repeat(gap);
}

export function ruleText(width: number, char = "-"): string {
  const [first = "-"] = char;
  return width > 0 ? first.repeat(width) : "";
}

// A word wider than the line is cut into clipped pieces of the line's width.
function wrapLine(measure: Measure, line: string, width: number): string[] {
  const lines: string[] = [];
  let current = "";
  for (const word of line.split(" ").filter((w) => w !== "")) {
    const joined = current === "" ? word : `${current} ${word}`;
    if (measure(joined) <= width) {
      current = joined;
      continue;
    }
    if (current !== "") lines.push(current);
    const { pieces, rest } = cutWord(measure, word, width);
    lines.push(...pieces);
    current = rest;
  }
  lines.push(current);
  return lines;
}

/** Lines of at most width cells, each "\n"-separated line wrapped on its own. */
export function wrapText(measure: Measure, text: string, width: number): string[] {
  if (width <= 0) return [];
  return text.split("\n").flatMap((line) => wrapLine(measure, line, width));
}

/** Cells padded to their widths; in "rtl" they stand in reverse order. */
export function joinCells(
  measure: Measure,
  cells: readonly Cell[],
  direction: TextDirection,
): { readonly cells: string[]; readonly text: string } {
  const fallback: Align = direction === "rtl" ? "right" : "left";
  const padded = cells.map((cell) => padText(measure, cell.text, cell.width, cell.align ?? fallback));
  if (direction === "rtl") padded.reverse();
  return { cells: padded, text: padded.join("") };
}

/** A label at the reading start and its value at the other side, at least one space apart. */
export function labelValueCells(
  measure: Measure,
  label: string,
  value: string,
  width: number,
  direction: TextDirection,
): { readonly cells: string[]; readonly text: string } {
  const valueWidth = Math.min(measure(value), width);
  const labelWidth = Math.max(0, width - valueWidth);
  const spaced = label !== "" && value !== "" && labelWidth > 1;
  const shownLabel = spaced ? clipText(measure, label, labelWidth - 1) : label;
  const start: Align = direction === "rtl" ? "right" : "left";
  const end: Align = direction === "rtl" ? "left" : "right";
  return joinCells(
    measure,
    [
      { text: shownLabel, width: labelWidth, align: start },
      { text: value, width: valueWidth, align: end },
    ],
    direction,
  );
}
