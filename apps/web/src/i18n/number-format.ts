import { language, normaliseLanguage } from "./languages";

// Every language writes Latin digits; the locale chooses separators and grouping.
export function formatNumber(value: number, languageCode: string, options?: Intl.NumberFormatOptions): string {
  return new Intl.NumberFormat(language(normaliseLanguage(languageCode)).numberLocale, options).format(value);
}

// Money in minor units with two decimals, as the till shows amounts.
export function formatMinor(minor: number, languageCode: string): string {
  return formatNumber(minor / 100, languageCode, { minimumFractionDigits: 2, maximumFractionDigits: 2 });
}
