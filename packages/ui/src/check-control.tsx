import { forwardRef, useLayoutEffect, useRef, type InputHTMLAttributes } from "react";
import { classNames } from "./class-names";
import { useFieldNotes, type FieldFrame } from "./field";

export interface CheckControlProps extends FieldFrame, Omit<InputHTMLAttributes<HTMLInputElement>, "checked" | "onChange" | "id" | "type" | "role"> {
  readonly checked: boolean;
  readonly onChange: (checked: boolean) => void;
}

interface Shape {
  readonly role?: "switch";
  /** Neither checked nor not: some of a group are. */
  readonly mixed?: boolean;
}

// The box (or switch) sits beside its label, which takes the click too; hint and error follow below as on
// every field. The platform's own checkbox keeps Space and the checked state that assistive technology reads.
export const CheckControl = forwardRef<HTMLInputElement, CheckControlProps & Shape>(function CheckControl(
  { label, hint, error, checked, onChange, role, mixed = false, className, ...rest },
  ref,
) {
  const { ids, notes } = useFieldNotes({ hint, error });
  const own = useRef<HTMLInputElement | null>(null);
  // "Mixed" exists only as a property of the element, never as an attribute.
  useLayoutEffect(() => {
    if (own.current) own.current.indeterminate = mixed;
  }, [mixed]);
  return (
    <div className={classNames("wn-check", role === "switch" && "wn-switch", className)}>
      <label htmlFor={ids.id} className="wn-check-label">
        <input
          ref={(element) => {
            own.current = element;
            if (typeof ref === "function") ref(element);
            else if (ref) ref.current = element;
          }}
          {...rest}
          {...ids}
          type="checkbox"
          role={role}
          checked={checked}
          onChange={(event) => onChange(event.target.checked)}
        />
        <span>{label}</span>
      </label>
      {notes}
    </div>
  );
});
