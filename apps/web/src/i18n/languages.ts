// The five interface languages. Product languages cover the whole interface;
// cashier languages translate the cashier's screens and fall back to the product language.
export type LanguageCode = "ar" | "en" | "ur" | "bn" | "hi";
export type ProductLanguage = "ar" | "en";
export type Direction = "rtl" | "ltr";

export interface Language {
  code: LanguageCode;
  nativeName: string;
  dir: Direction;
  scope: "product" | "cashier";
  review: "source" | "draft";
  numberLocale: string;
}

export const LANGUAGES: readonly Language[] = [
  { code: "ar", nativeName: "العربية", dir: "rtl", scope: "product", review: "source", numberLocale: "ar-EG-u-nu-latn" },
  { code: "en", nativeName: "English", dir: "ltr", scope: "product", review: "source", numberLocale: "en-US" },
  { code: "ur", nativeName: "اردو", dir: "rtl", scope: "cashier", review: "draft", numberLocale: "ur-PK-u-nu-latn" },
  { code: "bn", nativeName: "বাংলা", dir: "ltr", scope: "cashier", review: "draft", numberLocale: "en-US" },
  { code: "hi", nativeName: "हिन्दी", dir: "ltr", scope: "cashier", review: "draft", numberLocale: "en-US" },
];

const BY_CODE = new Map(LANGUAGES.map((language) => [language.code, language]));

export const language = (code: LanguageCode): Language => BY_CODE.get(code)!;

// Lower case, the part before the first "-" or "_"; anything unsupported counts as Arabic.
export function normaliseLanguage(code: string | null | undefined): LanguageCode {
  const base = (code ?? "").toLowerCase().split(/[-_]/)[0] ?? "";
  return BY_CODE.has(base as LanguageCode) ? (base as LanguageCode) : "ar";
}

export const isCashierLanguage = (code: LanguageCode) => language(code).scope === "cashier";

// Cashier languages fall back to the product language, then Arabic; every other language to Arabic.
export function fallbackChain(code: LanguageCode, product: ProductLanguage): LanguageCode[] {
  const chain: LanguageCode[] = isCashierLanguage(code) ? [product, "ar"] : ["ar"];
  return [...new Set(chain)].filter((c) => c !== code);
}
