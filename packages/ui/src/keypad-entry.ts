export type KeypadKey = "0" | "1" | "2" | "3" | "4" | "5" | "6" | "7" | "8" | "9" | "." | "back" | "clear";

export interface KeypadLimits {
  /** Digits allowed after the point; 0 takes no point at all. */
  readonly decimals: number;
  /** The longest text the field grows to: a stuck key stops here. */
  readonly maxLength: number;
}

const DIGIT = /^[0-9]$/;

// The amount as the keypad edits it: digits added at the end, one point, no more decimals than the currency
// has, no leading zeros before a digit. A key that would break one of these leaves the text as it was.
export function keypadEntry(text: string, key: KeypadKey, { decimals, maxLength }: KeypadLimits): string {
  if (key === "clear") return "";
  if (key === "back") return text.slice(0, -1);
  if (text.length >= maxLength) return text;
  const point = text.indexOf(".");
  if (key === ".") {
    if (decimals === 0 || point >= 0) return text;
    return text === "" ? "0." : `${text}.`;
  }
  if (!DIGIT.test(key)) return text;
  if (point >= 0 && text.length - point - 1 >= decimals) return text;
  return text === "0" ? key : text + key;
}
