import type { KeypadKey } from "./keypad-entry";

export interface KeypadProps {
  readonly onKey: (key: KeypadKey) => void;
  /** The screen's texts, in the person's language: the group's name and the two keys without a figure. */
  readonly labels: { readonly keypad: string; readonly back: string; readonly clear: string };
  /** False for amounts without decimals: the point is left out. */
  readonly decimals?: boolean;
  readonly disabled?: boolean;
}

// Phone order, left to right in every language: a cashier's hand knows where 7 is.
const KEYS: readonly KeypadKey[] = ["7", "8", "9", "4", "5", "6", "1", "2", "3", ".", "0", "back", "clear"];

// A numeric keypad for mouse and touch. Pressing a key leaves the focus where it is, so the field the
// cashier was typing in keeps the keyboard too.
export function Keypad({ onKey, labels, decimals = true, disabled = false }: KeypadProps) {
  return (
    <div className="wn-keypad" dir="ltr" role="group" aria-label={labels.keypad}>
      {KEYS.map((key) => (
        <button
          key={key}
          type="button"
          className={key === "clear" ? "wn-button wn-key wn-key-wide" : "wn-button wn-key"}
          data-key={key}
          aria-label={key === "back" ? labels.back : undefined}
          disabled={disabled || (key === "." && !decimals)}
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => onKey(key)}
        >
          {key === "back" ? "⌫" : key === "clear" ? labels.clear : key}
        </button>
      ))}
    </div>
  );
}
