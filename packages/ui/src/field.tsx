import { useId, type ReactNode } from "react";

export interface FieldFrame {
  readonly label: ReactNode;
  /** A line under the control saying what it expects. */
  readonly hint?: ReactNode;
  /** What is wrong with the value, under the hint; the control is then marked invalid. */
  readonly error?: ReactNode;
}

interface ControlIds {
  readonly id: string;
  readonly "aria-describedby"?: string;
  readonly "aria-invalid"?: true;
}

// The one layout of a field: label above the control, then the hint, then the error, each tied to the control.
export function Field({ label, hint, error, className, children }: FieldFrame & { className?: string; children: (ids: ControlIds) => ReactNode }) {
  const id = useId();
  const hintId = hint ? `${id}-hint` : null;
  const errorId = error ? `${id}-error` : null;
  const describedBy = [hintId, errorId].filter(Boolean).join(" ");
  return (
    <div className={["wn-field", className].filter(Boolean).join(" ")}>
      <label htmlFor={id} className="wn-field-label">
        {label}
      </label>
      {children({ id, ...(describedBy ? { "aria-describedby": describedBy } : {}), ...(error ? { "aria-invalid": true as const } : {}) })}
      {hintId ? (
        <p id={hintId} className="wn-field-hint">
          {hint}
        </p>
      ) : null}
      {errorId ? (
        <p id={errorId} className="wn-field-error" role="alert">
          {error}
        </p>
      ) : null}
    </div>
  );
}
