import { forwardRef, type InputHTMLAttributes } from "react";
import { classNames } from "./class-names";

export interface CellInputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange" | "aria-label"> {
  /** The column's name, read out for the field (a cell has no label of its own). */
  readonly label: string;
  readonly value: string;
  readonly onChange: (text: string) => void;
  /** A number or an amount: digits left to right in tabular figures, at the end of the cell. */
  readonly figure?: boolean;
}

// The bare text control for a table cell, drawn like the fields' own; the column header stands for its label.
export const CellInput = forwardRef<HTMLInputElement, CellInputProps>(function CellInput(
  { label, value, onChange, figure = false, className, ...rest },
  ref,
) {
  return (
    <input
      ref={ref}
      {...(figure ? { dir: "ltr", inputMode: "decimal" as const, autoComplete: "off", spellCheck: false } : {})}
      {...rest}
      aria-label={label}
      className={classNames("wn-cell-input", figure && "wn-cell-figure", className)}
      value={value}
      onChange={(event) => onChange(event.target.value)}
    />
  );
});
