import { forwardRef, useMemo, type InputHTMLAttributes } from "react";
import { classNames } from "./class-names";
import { Field, type FieldFrame } from "./field";
import { readMinor, writeMinor } from "./money-text";
import { useTypedValue, type TextForm } from "./typed-value";
import { useValidityRef } from "./validity";

type Passed = Omit<InputHTMLAttributes<HTMLInputElement>, "type" | "value" | "onChange" | "id" | "dir">;

export interface MoneyFieldProps extends FieldFrame, Passed {
  /** Integer minor units, or null for an empty field. */
  readonly value: number | null;
  /** Called with the minor units of a whole amount, or null once the field is emptied; never with a text that is no amount. */
  readonly onChange: (minor: number | null) => void;
  /** The number locale of the screen's language: its separators. */
  readonly locale: string;
  /** Decimals of the currency. */
  readonly decimals?: number;
  /** For the figure a cashier reads across the counter. */
  readonly large?: boolean;
  /** Shown, and why a form holding the field is not sent, while its text is no amount. */
  readonly invalidText: string;
}

// An amount of money: written in the language's separators, read back exactly into minor units, tabular
// figures at the end of the line. A text that is no amount marks the field invalid, changes nothing and keeps
// its form from being sent.
export const MoneyField = forwardRef<HTMLInputElement, MoneyFieldProps>(function MoneyField(
  { label, hint, error, value, onChange, locale, decimals = 2, large = false, invalidText, className, onBlur, ...rest },
  ref,
) {
  const form = useMemo<TextForm<number | null>>(
    () => ({
      read: (text) => {
        if (text.trim() === "") return { value: null };
        const minor = readMinor(text, decimals, locale);
        return minor === null ? null : { value: minor };
      },
      write: (minor) => (minor === null ? "" : writeMinor(minor, decimals, locale)),
    }),
    [locale, decimals],
  );
  const field = useTypedValue(value, form);
  const invalid = form.read(field.typed) === null;
  const input = useValidityRef(ref, invalid, invalidText);
  return (
    <Field label={label} hint={hint} error={error ?? (invalid ? invalidText : undefined)} className={classNames("wn-number-field", "wn-money-field", large && "wn-large", className)}>
      {(ids) => (
        <input
          ref={input}
          {...rest}
          {...ids}
          type="text"
          inputMode="decimal"
          dir="ltr"
          autoComplete="off"
          spellCheck={false}
          value={field.typed}
          aria-invalid={invalid || ids["aria-invalid"] || undefined}
          onChange={(event) => {
            const next = field.type(event.target.value);
            if (next !== null) onChange(next.value);
          }}
          onBlur={(event) => {
            field.settle();
            onBlur?.(event);
          }}
        />
      )}
    </Field>
  );
});
