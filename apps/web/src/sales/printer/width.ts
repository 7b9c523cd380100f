// How many printer cells a text takes, as the layouts measure columns.
import { codePointsOf, isTransparent } from "./char-classes";
import { LAM, isStrippedHarakah, lamAlefLigature } from "./arabic-joining";

export interface WidthOptions {
  /** The page prints lam-alef as one glyph: on exactly when the page has presentation forms. */
  readonly collapseLamAlef?: boolean;
}

// Counts a lam and its partner as one cell exactly when shaping joins them: the partner follows
// with only strippable harakat between, and the two decompose to a lam-alef ligature.
export function width(text: string, { collapseLamAlef = true }: WidthOptions = {}): number {
  const codePoints = codePointsOf(text);
  let cells = 0;
  for (let i = 0; i < codePoints.length; i++) {
    const codePoint = codePoints[i] as number;
    if (isTransparent(codePoint)) continue;
    cells++;
    if (!collapseLamAlef || codePoint !== LAM) continue;
    let next = i + 1;
    while (next < codePoints.length && isStrippedHarakah(codePoints[next] as number)) next++;
    const partner = codePoints[next];
    if (partner !== undefined && lamAlefLigature(partner) !== undefined) i = next;
  }
  return cells;
}
