import { forwardRef, type InputHTMLAttributes } from "react";
import { classNames } from "./class-names";
import { Field, type FieldFrame } from "./field";

export interface NumberFieldProps extends FieldFrame, Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange" | "id"> {
  readonly value: string;
  readonly onChange: (text: string) => void;
  /** For the figure a cashier reads across the counter. */
  readonly large?: boolean;
}

// A number or an amount of money as typed: digits left to right in any page direction, tabular figures,
// aligned to the end of the line like the figures around it. The text is the screen's to read.
export const NumberField = forwardRef<HTMLInputElement, NumberFieldProps>(function NumberField(
  { label, hint, error, value, onChange, large = false, inputMode = "decimal", className, ...rest },
  ref,
) {
  return (
    <Field label={label} hint={hint} error={error} className={classNames("wn-number-field", large && "wn-large", className)}>
      {(ids) => (
        <input
          ref={ref}
          {...rest}
          {...ids}
          dir="ltr"
          inputMode={inputMode}
          autoComplete="off"
          spellCheck={false}
          value={value}
          onChange={(event) => onChange(event.target.value)}
        />
      )}
    </Field>
  );
});
