import { forwardRef, type InputHTMLAttributes } from "react";
import { classNames } from "./class-names";
import { Field, type FieldFrame } from "./field";
import { latinDigits } from "./latin-digits";

export interface PinFieldProps extends FieldFrame, Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange" | "id" | "type"> {
  readonly value: string;
  /** Called with the digits only, in Latin figures, however they were typed. */
  readonly onChange: (digits: string) => void;
  /** The longest PIN: more digits are not taken. */
  readonly maxLength?: number;
}

// A PIN: masked, the phone keypad on a touch screen, digits only. A digit typed on an Arabic keyboard is the
// same digit; any other character is dropped as it is typed.
export const PinField = forwardRef<HTMLInputElement, PinFieldProps>(function PinField(
  { label, hint, error, value, onChange, maxLength = 12, className, ...rest },
  ref,
) {
  return (
    <Field label={label} hint={hint} error={error} className={classNames("wn-pin-field", className)}>
      {(ids) => (
        <input
          ref={ref}
          {...rest}
          {...ids}
          type="password"
          inputMode="numeric"
          autoComplete="off"
          dir="ltr"
          maxLength={maxLength}
          value={value}
          onChange={(event) => onChange(latinDigits(event.target.value).replace(/\D/g, "").slice(0, maxLength))}
        />
      )}
    </Field>
  );
});
