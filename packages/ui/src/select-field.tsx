import { forwardRef, type ReactNode, type SelectHTMLAttributes } from "react";
import { classNames } from "./class-names";
import { Field, type FieldFrame } from "./field";

export interface SelectFieldProps extends FieldFrame, Omit<SelectHTMLAttributes<HTMLSelectElement>, "value" | "onChange" | "id"> {
  readonly value: string;
  readonly onChange: (value: string) => void;
  /** The <option>s (and <optgroup>s). */
  readonly children: ReactNode;
}

// A choice from a list, on the platform's own <select>: its keyboard, its list and its direction are the browser's.
export const SelectField = forwardRef<HTMLSelectElement, SelectFieldProps>(function SelectField(
  { label, hint, error, value, onChange, className, children, ...rest },
  ref,
) {
  return (
    <Field label={label} hint={hint} error={error} className={classNames("wn-select-field", className)}>
      {(ids) => (
        <select ref={ref} {...rest} {...ids} value={value} onChange={(event) => onChange(event.target.value)}>
          {children}
        </select>
      )}
    </Field>
  );
});
