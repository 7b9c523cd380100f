import { forwardRef } from "react";
import { CheckControl, type CheckControlProps } from "./check-control";

export interface CheckboxProps extends CheckControlProps {
  /** Some, not all, of what it stands for are chosen. */
  readonly mixed?: boolean;
}

export const Checkbox = forwardRef<HTMLInputElement, CheckboxProps>(function Checkbox(props, ref) {
  return <CheckControl ref={ref} {...props} />;
});
