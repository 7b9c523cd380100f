import { useId, type ReactNode } from "react";
import { classNames } from "./class-names";

export interface FieldFrame {
  readonly label: ReactNode;
  /** A line under the control saying what it expects. */
  readonly hint?: ReactNode;
  /** What is wrong with the value, under the hint; the control is then marked invalid. */
  readonly error?: ReactNode;
}

export interface ControlIds {
  readonly id: string;
  readonly "aria-describedby"?: string;
  readonly "aria-invalid"?: true;
}

/** The ids that tie a control to its hint and error, and the notes themselves, to be placed under it. */
export function useFieldNotes({ hint, error }: Pick<FieldFrame, "hint" | "error">): { ids: ControlIds; notes: ReactNode } {
  const id = useId();
  const hintId = hint ? `${id}-hint` : null;
  const errorId = error ? `${id}-error` : null;
  const describedBy = [hintId, errorId].filter(Boolean).join(" ");
  const ids = { id, ...(describedBy ? { "aria-describedby": describedBy } : {}), ...(error ? { "aria-invalid": true as const } : {}) };
  const notes = (
    <>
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
    </>
  );
  return { ids, notes };
}

// The one layout of a field: label above the control, then the hint, then the error, each tied to the control.
export function Field({ label, hint, error, className, children }: FieldFrame & { className?: string; children: (ids: ControlIds) => ReactNode }) {
  const { ids, notes } = useFieldNotes({ hint, error });
  return (
    <div className={classNames("wn-field", className)}>
      <label htmlFor={ids.id} className="wn-field-label">
        {label}
      </label>
      {children(ids)}
      {notes}
    </div>
  );
}
