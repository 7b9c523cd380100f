import { latinDigits } from "./latin-digits";

// An amount as a person reads and types it, in the language's figures, against the integer minor units the
// till keeps. Reading refuses what it cannot take exactly rather than guess: a third decimal, a misplaced
// thousands separator, letters, an amount past what a double holds exactly.

const formats = new Map<string, Intl.NumberFormat>();

function formatOf(locale: string, decimals: number): Intl.NumberFormat {
  const key = `${locale}\u0000${decimals}`;
  let format = formats.get(key);
  if (format === undefined) {
    format = new Intl.NumberFormat(locale, { minimumFractionDigits: decimals, maximumFractionDigits: decimals });
    formats.set(key, format);
  }
  return format;
}

/** "1,234.50" for 123450 minor units with two decimals, in the locale's separators. */
export function writeMinor(minor: number, decimals: number, locale: string): string {
  // Divided as text and formatted as a decimal string, so that no float rounding shows in the last decimal.
  const digits = String(Math.abs(minor)).padStart(decimals + 1, "0");
  const point = digits.length - decimals;
  const amount = `${minor < 0 ? "-" : ""}${digits.slice(0, point)}${decimals > 0 ? `.${digits.slice(point)}` : ""}`;
  return formatOf(locale, decimals).format(amount as Intl.StringNumericLiteral);
}

function separatorsOf(locale: string): { group: string; decimal: string } {
  const parts = formatOf(locale, 1).formatToParts(12345.6);
  return {
    group: parts.find((part) => part.type === "group")?.value ?? ",",
    decimal: parts.find((part) => part.type === "decimal")?.value ?? ".",
  };
}

const MARKS = /[\s\u00a0\u202f\u200e\u200f\u061c\u2066-\u2069]/g;
const PLAIN = /^(\d+)(?:\.(\d*))?$/;
const GROUPED = /^(\d{1,3}(?:_\d{3})+)(?:\.(\d*))?$/;
// A safe-integer amount has at most 16 figures; anything longer is refused before any arithmetic.
const LONGEST = 40;

/** The minor units of a typed amount, or null when the text is no amount of this currency. */
export function readMinor(text: string, decimals: number, locale: string): number | null {
  // "_" stands for the thousands separator below: typed, it is no amount.
  if (text.length > LONGEST || text.includes("_")) return null;
  const { group, decimal } = separatorsOf(locale);
  const plain = latinDigits(text)
    .replace(MARKS, "")
    .replaceAll("\u066c", "_")
    .split(group)
    .join("_")
    .replaceAll("\u066b", ".")
    .split(decimal)
    .join(".")
    .replace(/^\.(?=\d)/, "0.");
  const match = PLAIN.exec(plain) ?? GROUPED.exec(plain);
  if (!match) return null;
  const whole = match[1]!.replaceAll("_", "");
  const fraction = match[2] ?? "";
  if (fraction.length > decimals) return null;
  const minor = Number(whole + fraction.padEnd(decimals, "0"));
  return Number.isSafeInteger(minor) ? minor : null;
}
