import { language, normaliseLanguage } from "./languages";

// Making a number format costs far more than using one, and a screen writes hundreds of numbers in each
// render: each format is made once per locale and options.
const formats = new Map<string, Intl.NumberFormat>();

function formatOf(locale: string, options: Intl.NumberFormatOptions | undefined): Intl.NumberFormat {
  const key = `${locale}\u0000${JSON.stringify(options ?? {})}`;
  let format = formats.get(key);
  if (format === undefined) {
    format = new Intl.NumberFormat(locale, options);
    formats.set(key, format);
  }
  return format;
}

// Every language writes Latin digits; the locale chooses separators and grouping.
export function formatNumber(value: number, languageCode: string, options?: Intl.NumberFormatOptions): string {
  return formatOf(language(normaliseLanguage(languageCode)).numberLocale, options).format(value);
}

// Money in minor units with two decimals, as the till shows amounts.
export function formatMinor(minor: number, languageCode: string): string {
  return formatNumber(minor / 100, languageCode, { minimumFractionDigits: 2, maximumFractionDigits: 2 });
}
