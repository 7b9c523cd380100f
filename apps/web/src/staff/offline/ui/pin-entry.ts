// What the PIN pad holds while the cashier types: digits only, bounded, never shown.
export const MAX_PIN_DIGITS = 32;

export type PinKey = { kind: "digit"; digit: string } | { kind: "backspace" } | { kind: "clear" };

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
