// Finding products from what the cashier typed: Arabic spelled many ways, digits in three scripts, and
// LIKE patterns that take the typed text literally.

const DIACRITICS_AND_TATWEEL = /[\u0610-\u061A\u064B-\u065F\u0670\u06D6-\u06DC\u06DF-\u06E8\u06EA-\u06ED\u0640]/g;
const LETTER_FOLDS: Record<string, string> = {
  "\u0622": "\u0627", // آ
  "\u0623": "\u0627", // أ
  "\u0625": "\u0627", // إ
  "\u0671": "\u0627", // ٱ
  "\u0649": "\u064A", // ى alef maqsura
  "\u06CC": "\u064A", // ی Farsi yeh
  "\u06A9": "\u0643", // ک keheh
  "\u0629": "\u0647", // ة teh marbuta
};
const FOLDED_LETTERS = new RegExp(`[${Object.keys(LETTER_FOLDS).join("")}]`, "g");
const EASTERN_DIGITS = /[\u0660-\u0669\u06F0-\u06F9]/g;

/** One spelling for the many ways the same name is typed. */
export function normalizeSearchText(text: string): string {
  return text
    .normalize("NFKC")
    .toLowerCase()
    .replace(DIACRITICS_AND_TATWEEL, "")
    .replace(FOLDED_LETTERS, (letter) => LETTER_FOLDS[letter]!)
    .replace(EASTERN_DIGITS, (digit) => {
      const code = digit.codePointAt(0)!;
      return String(code - (code >= 0x06f0 ? 0x06f0 : 0x0660));
    })
    .replace(/\s+/g, " ")
    .trim();
}

/** The letters whose spelling varies most; the database is asked for the stretch between them. */
const VARIABLE_LETTERS = /[\u0627\u064A\u0647\u0643 ]+/;

/** The texts to ask the database for: as typed, then normalised, then its longest steady stretch. */
export function searchPasses(typed: string): string[] {
  const normalized = normalizeSearchText(typed);
  const stretch = normalized.split(VARIABLE_LETTERS).reduce((a, b) => (b.length > a.length ? b : a), "");
  const passes = [typed];
  for (const text of [normalized, stretch]) if (text !== "" && !passes.includes(text)) passes.push(text);
  return passes;
}

export interface SearchProduct {
  readonly uid: string;
  readonly name_ar: string;
  readonly name_en: string | null;
  readonly sku: string | null;
  readonly barcode: string | null;
  readonly category_uid: string | null;
}

export interface SearchHit<P extends SearchProduct = SearchProduct> {
  readonly product: P;
  readonly matchedUnitUid: string | null;
}

export function containsNormalized(product: SearchProduct, normalized: string): boolean {
  return [product.name_ar, product.name_en, product.sku, product.barcode].some(
    (field) => field !== null && normalizeSearchText(field).includes(normalized),
  );
}

/**
 * Joins the answers of the passes: the typed text's answer as it came, the later passes only where their
 * products really contain the normalised text, each product once, up to the limit.
 */
export function mergePasses<P extends SearchProduct>(
  typed: string,
  answers: readonly (readonly SearchHit<P>[])[],
  limit: number,
): SearchHit<P>[] {
  const normalized = normalizeSearchText(typed);
  const seen = new Set<string>();
  const merged: SearchHit<P>[] = [];
  answers.forEach((answer, pass) => {
    for (const hit of answer) {
      if (merged.length >= limit) return;
      if (seen.has(hit.product.uid)) continue;
      if (pass > 0 && !containsNormalized(hit.product, normalized)) continue;
      seen.add(hit.product.uid);
      merged.push(hit);
    }
  });
  return merged;
}

function rank(hit: SearchHit, normalized: string): number {
  const field = (value: string | null) => (value === null ? "" : normalizeSearchText(value));
  const { product } = hit;
  if (hit.matchedUnitUid !== null || (product.barcode !== null && field(product.barcode) === normalized)) return 0;
  if (product.sku !== null && field(product.sku) === normalized) return 1;
  const nameAr = field(product.name_ar);
  const nameEn = field(product.name_en);
  if (nameAr.startsWith(normalized)) return 2;
  if (nameEn.startsWith(normalized)) return 3;
  if (nameAr.includes(normalized) || nameEn.includes(normalized)) return 4;
  return 5;
}

/** Best matches first, keeping the database's order within a rank; the category filter comes after. */
export function rankHits<P extends SearchProduct>(
  hits: readonly SearchHit<P>[],
  typed: string,
  categoryUid: string | null = null,
): SearchHit<P>[] {
  const normalized = normalizeSearchText(typed);
  return hits
    .map((hit, index) => ({ hit, index, rank: rank(hit, normalized) }))
    .sort((a, b) => a.rank - b.rank || a.index - b.index)
    .map(({ hit }) => hit)
    .filter((hit) => categoryUid === null || hit.product.category_uid === categoryUid);
}
