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

/** What a screen shows for a figure it does not have (a missing or non-finite value). */
export const NO_FIGURE = "—";

// Every language writes Latin digits; the locale chooses separators and grouping. A value that is no
// finite number (a broken row, a division by zero) shows as a dash, never "NaN" or "∞".
export function formatNumber(value: number, languageCode: string, options?: Intl.NumberFormatOptions): string {
  if (!Number.isFinite(value)) return NO_FIGURE;
  return formatOf(language(normaliseLanguage(languageCode)).numberLocale, options).format(value);
}

// Money in minor units with two decimals, as the till shows amounts.
export function formatMinor(minor: number, languageCode: string): string {
  return formatNumber(minor / 100, languageCode, { minimumFractionDigits: 2, maximumFractionDigits: 2 });
}

// A counted or weighed quantity: whole units as they are, weights to the gram.
export const formatQuantity = (quantity: number, languageCode: string): string => formatNumber(quantity, languageCode, { maximumFractionDigits: 3 });

// A percentage given as its number of percent (12.5 for 12.5 %).
export const formatPercent = (percent: number, languageCode: string): string =>
  formatNumber(percent / 100, languageCode, { style: "percent", maximumFractionDigits: 2 });
