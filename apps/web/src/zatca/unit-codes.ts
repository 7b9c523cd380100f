// The UN/ECE unit code of a unit name as shops type it, in Arabic or English.
const KINDS: readonly (readonly [code: string, words: readonly string[]])[] = [
  ["MLT", ["ml", "mls", "milliliter", "millilitre", "مل", "مللي", "مليلتر"]],
  ["KGM", ["kg", "kgs", "kilo", "kilogram", "kilogramme", "كيلو", "كيلوجرام", "كيلوغرام", "كجم", "كغ"]],
  ["GRM", ["g", "gm", "gram", "grams", "gramme", "جرام", "غرام", "جم", "غ"]],
  ["LTR", ["l", "lt", "ltr", "liter", "litre", "liters", "litres", "لتر", "ليتر"]],
  ["MTR", ["m", "meter", "metre", "meters", "metres", "متر"]],
  ["BX", ["كرتونه", "صندوق", "box", "carton", "ctn", "boxes", "cartons"]],
  ["PCE", ["عبوه", "باكت", "باكو", "ربطه", "pack", "packet", "pkt", "packs"]],
  ["PCE", ["piece", "pieces", "pc", "pcs", "حبه", "قطعه", "عدد"]],
];

/** Digits to ASCII, NFKC, lower case, diacritics and tatweel gone, letter forms folded, runs of the rest to one space. */
export function normaliseUnitName(name: string): string {
  return name
    .replace(/[\u0660-\u0669]/g, (d) => String(d.charCodeAt(0) - 0x0660))
    .replace(/[\u06f0-\u06f9]/g, (d) => String(d.charCodeAt(0) - 0x06f0))
    .replace(/\p{Nd}/gu, (d) => {
      const value = parseInt(d, 10);
      return Number.isNaN(value) ? d : String(value);
    })
    .normalize("NFKC")
    .toLowerCase()
    .replace(/[\u064b-\u065f\u0670\u0640]/g, "")
    .replace(/[أإآٱ]/g, "ا")
    .replace(/ى/g, "ي")
    .replace(/ة/g, "ه")
    .replace(/[^\p{L}\p{N}]+/gu, " ")
    .trim();
}

export function unitCodeOf(unitName: string | null | undefined): string {
  if (!unitName) return "PCE";
  const name = normaliseUnitName(unitName);
  for (const [code, words] of KINDS) if (words.includes(name)) return code;
  return "PCE";
}
