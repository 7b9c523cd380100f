// Character classes for printing text: what a printer cannot draw, what is Arabic, which way each
// character runs, clusters of a character and its marks, and the bracket pairs that mirror.

type Range = readonly [number, number];

function inRanges(codePoint: number, ranges: readonly Range[]): boolean {
  for (const [low, high] of ranges) if (codePoint >= low && codePoint <= high) return true;
  return false;
}

// Harakat and Quranic marks, and the zero-width space, joiners and direction marks.
const TRANSPARENT: readonly Range[] = [
  [0x064b, 0x065f],
  [0x0670, 0x0670],
  [0x06d6, 0x06dc],
  [0x06df, 0x06e4],
  [0x06e7, 0x06e8],
  [0x06ea, 0x06ed],
  [0x200b, 0x200f],
];

const ARABIC: readonly Range[] = [
  [0x0600, 0x06ff],
  [0x0750, 0x077f],
  [0x08a0, 0x08ff],
  [0xfb50, 0xfdff],
  [0xfe70, 0xfeff],
];

const ARABIC_INDIC_DIGITS: readonly Range[] = [
  [0x0660, 0x0669],
  [0x06f0, 0x06f9],
];

const HEBREW: readonly Range[] = [[0x0590, 0x05ff]];

const LATIN: readonly Range[] = [
  [0x30, 0x39],
  [0x41, 0x5a],
  [0x61, 0x7a],
  [0xc0, 0x24f],
];

export const isTransparent = (codePoint: number): boolean => inRanges(codePoint, TRANSPARENT);

export const isArabic = (codePoint: number): boolean => inRanges(codePoint, ARABIC);

/** C0 controls, DEL and C1 controls: never sent as they are, since a printer obeys them as commands. */
export const isControl = (codePoint: number): boolean =>
  codePoint <= 0x1f || (codePoint >= 0x7f && codePoint <= 0x9f);

export type Direction = "ltr" | "rtl" | "neutral";

export function directionOf(codePoint: number): Direction {
  if (isTransparent(codePoint)) return "neutral";
  if (inRanges(codePoint, ARABIC_INDIC_DIGITS)) return "ltr";
  if (isArabic(codePoint) || inRanges(codePoint, HEBREW)) return "rtl";
  if (inRanges(codePoint, LATIN)) return "ltr";
  return "neutral";
}

/** The code points of a text; a lone surrogate is one code point of its own. */
export function codePointsOf(text: string): number[] {
  const codePoints: number[] = [];
  for (let i = 0; i < text.length; ) {
    const codePoint = text.codePointAt(i) as number;
    codePoints.push(codePoint);
    i += codePoint > 0xffff ? 2 : 1;
  }
  return codePoints;
}

// In slices: spreading a long text into one call would overflow the stack.
export function textOf(codePoints: readonly number[]): string {
  let text = "";
  for (let i = 0; i < codePoints.length; i += 4096) text += String.fromCodePoint(...codePoints.slice(i, i + 4096));
  return text;
}

/** A character with the transparent characters that follow it. */
export type Cluster = readonly number[];

export function clustersOf(codePoints: readonly number[]): Cluster[] {
  const clusters: number[][] = [];
  for (const codePoint of codePoints) {
    const last = clusters.at(-1);
    if (last && isTransparent(codePoint)) last.push(codePoint);
    else clusters.push([codePoint]);
  }
  return clusters;
}

export const clusterDirection = (cluster: Cluster): Direction => directionOf(cluster[0] as number);

const MIRRORS = new Map<number, number>(
  ["()", "[]", "{}", "<>"].flatMap(([open, close]) => {
    const a = (open as string).codePointAt(0) as number;
    const b = (close as string).codePointAt(0) as number;
    return [
      [a, b],
      [b, a],
    ];
  }),
);

export const mirrored = (codePoint: number): number => MIRRORS.get(codePoint) ?? codePoint;
