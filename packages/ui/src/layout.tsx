import type { HTMLAttributes } from "react";
import { classNames } from "./class-names";

// Fields side by side in columns as wide as a field wants, wrapping to fewer columns (one on a narrow
// window): a form's fields keep their labels above them at any width.
export function FormGrid({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return <div {...rest} className={classNames("wn-form-grid", className)} />;
}

// A row above a list: filters at the start, the list's buttons pushed to the end; it wraps on a narrow window.
export function Toolbar({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return <div {...rest} className={classNames("wn-toolbar", className)} />;
}

// A form's or a dialog's buttons in one row at its end, the primary one first in reading order.
export function Actions({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return <div {...rest} className={classNames("wn-actions", className)} />;
}
