// What the PIN pad holds while the cashier types: digits only, bounded, never shown.
export const MAX_PIN_DIGITS = 32;

export type PinKey = { kind: "digit"; digit: string } | { kind: "backspace" } | { kind: "clear" };

const EASTERN_ZERO = [0x0660, 0x06f0];

/** An ASCII digit for a key, taking Arabic-Indic and Eastern Arabic-Indic digits as the same digit. */
export function digitOf(key: string): string | null {
  if (/^[0-9]$/.test(key)) return key;
  const code = key.length === 1 ? key.charCodeAt(0) : -1;
  for (const zero of EASTERN_ZERO) if (code >= zero && code <= zero + 9) return String(code - zero);
  return null;
}

/** What was typed or pasted into the field, as the digits it holds. */
export function digitsOf(text: string): string {
  return [...text].map(digitOf).filter((digit) => digit !== null).join("").slice(0, MAX_PIN_DIGITS);
}

export function pressPinKey(entry: string, key: PinKey): string {
  switch (key.kind) {
    case "digit":
      return entry.length >= MAX_PIN_DIGITS ? entry : entry + key.digit;
    case "backspace":
      return entry.slice(0, -1);
    case "clear":
      return "";
  }
}

/** Minutes and seconds left, rounded up to the second: "4:05". */
export function countdownText(remainingMs: number): string {
  const seconds = Math.max(0, Math.ceil(remainingMs / 1000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
}
