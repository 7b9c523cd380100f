// Turns a line of text into the bytes a code-page printer prints: shaped where the page has
// presentation forms, in visual order, without marks the printer cannot draw.
import { codePage, reverseMap } from "./code-pages";
import { codePointsOf, isArabic, isControl, isTransparent } from "./char-classes";
import { decomposition } from "./arabic-joining";
import { reorder, type TextDirection, type VisualOrder } from "./reorder";
import { shape } from "./shape";

const QUESTION_MARK = 0x3f;
const FIRST_FORM = 0xfe80;
const LAST_FORM = 0xfefc;

// A presentation form the page lacks prints as another form of the same letter: the up to three
// code points just below it with the same decomposition, nearest first.
export function encodeCodePoint(codePoint: number, reverse: ReadonlyMap<number, number>): number {
  // Control characters would reach the printer as commands (a drawer kick, a cut, a page switch).
  if (isControl(codePoint)) return QUESTION_MARK;
  const byte = reverse.get(codePoint);
  if (byte !== undefined) return byte;
  if (codePoint >= FIRST_FORM && codePoint <= LAST_FORM) {
    const letter = decomposition(codePoint);
    for (let other = codePoint - 1; other >= codePoint - 3 && decomposition(other) === letter; other--) {
      const fallback = reverse.get(other);
      if (fallback !== undefined) return fallback;
    }
  }
  return QUESTION_MARK;
}

export function encode(text: string, pageId: string, direction: TextDirection, order: VisualOrder): Uint8Array {
  const page = codePage(pageId);
  const shaped = page.presentationForms ? shape(text) : text;
  const visual = codePointsOf(shaped).some(isArabic) ? reorder(shaped, order, direction) : shaped;
  const reverse = reverseMap(page);
  const printable = codePointsOf(visual).filter((codePoint) => !isTransparent(codePoint));
  return Uint8Array.from(printable, (codePoint) => encodeCodePoint(codePoint, reverse));
}
