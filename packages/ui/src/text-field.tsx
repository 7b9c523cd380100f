import { forwardRef, type InputHTMLAttributes } from "react";
import { classNames } from "./class-names";
import { Field, type FieldFrame } from "./field";

export interface TextFieldProps extends FieldFrame, Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange" | "id"> {
  readonly value: string;
  readonly onChange: (text: string) => void;
}

// A line of text on the one field layout. Codes, phone numbers and the like pass dir="ltr".
export const TextField = forwardRef<HTMLInputElement, TextFieldProps>(function TextField(
  { label, hint, error, value, onChange, className, ...rest },
  ref,
) {
  return (
    <Field label={label} hint={hint} error={error} className={classNames("wn-text-field", className)}>
      {(ids) => <input ref={ref} {...rest} {...ids} value={value} onChange={(event) => onChange(event.target.value)} />}
    </Field>
  );
});
