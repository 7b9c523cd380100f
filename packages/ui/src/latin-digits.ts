const EASTERN_DIGITS = /[\u0660-\u0669\u06f0-\u06f9]/g;

// Digits typed on an Arabic, Persian or Urdu keyboard, as the Latin digits every figure is kept in.
export const latinDigits = (text: string): string => text.replace(EASTERN_DIGITS, (d) => String((d.charCodeAt(0) - 0x0660) % 0x90));
