import { forwardRef, useMemo, useState, type InputHTMLAttributes, type SyntheticEvent } from "react";
import { classNames } from "./class-names";
import { Field, type FieldFrame } from "./field";
import { useTypedValue, type TextForm } from "./typed-value";
import { useValidityRef } from "./validity";

/** The calendar day as a language writes it; the screen's language layer gives it. */
export interface DayFormat {
  /** The parts in the language's order, shown in an empty field ("day/month/year"). */
  readonly placeholder: string;
  /** Why a form holding the field is not sent while its text is no day, or none the field allows. */
  readonly invalid: string;
  /** YYYY-MM-DD of a typed day, or null when the text is no calendar day. */
  read(text: string): string | null;
  /** The day, YYYY-MM-DD, written in the language's order. */
  write(day: string): string;
}

type Passed = Omit<InputHTMLAttributes<HTMLInputElement>, "type" | "value" | "onChange" | "min" | "max" | "dir" | "placeholder">;

export interface DateInputProps extends Passed {
  /** YYYY-MM-DD, or "" for none. */
  readonly value: string;
  /** Called with a whole calendar day, or "" once the field is emptied; never with a half-typed one. */
  readonly onChange: (day: string) => void;
  readonly min?: string;
  readonly max?: string;
  readonly format: DayFormat;
}

// A calendar day typed in the language's order, digits left to right (the page's own date input lays its
// parts out in the machine's order, reversed on right-to-left screens). The bare control, for a table cell;
// DateField is the same on the field layout.
export const DateInput = forwardRef<HTMLInputElement, DateInputProps>(function DateInput({ value, onChange, min, max, format, ...passed }, ref) {
  const form = useMemo<TextForm<string>>(
    () => ({
      read: (text) => {
        const day = text.trim() === "" ? "" : format.read(text);
        return day === null ? null : { value: day };
      },
      write: format.write,
    }),
    [format],
  );
  const field = useTypedValue(value, form);
  const fits = (day: string) => day === "" || ((min === undefined || day >= min) && (max === undefined || day <= max));
  const now = form.read(field.typed);
  const invalid = now === null || !fits(now.value);
  const input = useValidityRef(ref, invalid, format.invalid);
  return (
    <input
      ref={input}
      {...passed}
      type="text"
      inputMode="numeric"
      dir="ltr"
      autoComplete="off"
      placeholder={format.placeholder}
      value={field.typed}
      aria-invalid={invalid || passed["aria-invalid"] || undefined}
      onChange={(event) => {
        const next = field.type(event.target.value);
        if (next !== null && fits(next.value)) onChange(next.value);
      }}
    />
  );
});

export type DateFieldProps = FieldFrame & Omit<DateInputProps, "id">;

// A text that is no day the field allows is said under it once the field is left or its form refused, not
// while a day is still being typed; typing again takes the note away until then.
export const DateField = forwardRef<HTMLInputElement, DateFieldProps>(function DateField(
  { label, hint, error, className, onBlur, onInvalid, onInput, ...rest },
  ref,
) {
  const [refused, setRefused] = useState(false);
  // The input's own mark (useValidityRef), not its whole validity: an empty required field is no wrong day.
  const judge = (event: SyntheticEvent<HTMLInputElement>) => setRefused(event.currentTarget.validity.customError);
  return (
    <Field label={label} hint={hint} error={error ?? (refused ? rest.format.invalid : undefined)} className={classNames("wn-date-field", className)}>
      {(ids) => (
        <DateInput
          ref={ref}
          {...rest}
          {...ids}
          onBlur={(event) => (judge(event), onBlur?.(event))}
          onInvalid={(event) => (judge(event), onInvalid?.(event))}
          onInput={(event) => (setRefused(false), onInput?.(event))}
        />
      )}
    </Field>
  );
});
