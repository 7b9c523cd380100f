// The printers' single-byte code pages: which code point each byte prints, and the reverse map
// used to encode, built the first time a page is encoded for.
import { CODE_PAGE_TABLES } from "./code-page-tables.generated";

export type CodePageId = keyof typeof CODE_PAGE_TABLES;

export interface CodePage {
  readonly id: CodePageId;
  /** The code point of each byte, null where the page has no character. */
  readonly table: readonly (number | null)[];
  /** The page holds Arabic presentation forms, so text is shaped before it is encoded. */
  readonly presentationForms: boolean;
}

const PRESENTATION_FORMS: Record<CodePageId, boolean> = { cp437: false, cp1256: false, cp864: true };

const PERCENT = 0x25;

export const CODE_PAGE_IDS = Object.keys(CODE_PAGE_TABLES) as CodePageId[];

export function isCodePageId(id: string): id is CodePageId {
  return Object.hasOwn(CODE_PAGE_TABLES, id);
}

export function codePage(id: string): CodePage {
  if (!isCodePageId(id)) throw new RangeError(`unknown code page: ${id}`);
  return { id, table: CODE_PAGE_TABLES[id], presentationForms: PRESENTATION_FORMS[id] };
}

const reverseMaps = new Map<CodePageId, ReadonlyMap<number, number>>();

function buildReverseMap(page: CodePage): ReadonlyMap<number, number> {
  const reverse = new Map<number, number>();
  page.table.forEach((codePoint, byte) => {
    // The lowest byte wins when two bytes print the same character.
    if (codePoint !== null && !reverse.has(codePoint)) reverse.set(codePoint, byte);
  });
  // cp864 prints the Arabic percent sign at 25 hex; a plain "%" goes there too.
  if (page.presentationForms && !reverse.has(PERCENT)) reverse.set(PERCENT, PERCENT);
  return reverse;
}

/** Code point to byte for a page; built once per page and kept for the life of the process. */
export function reverseMap(page: CodePage): ReadonlyMap<number, number> {
  let reverse = reverseMaps.get(page.id);
  if (!reverse) {
    reverse = buildReverseMap(page);
    reverseMaps.set(page.id, reverse);
  }
  return reverse;
}
