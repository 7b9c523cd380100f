import { forwardRef } from "react";
import { CheckControl, type CheckControlProps } from "./check-control";

export type SwitchProps = CheckControlProps;

// On or off, taking effect at once (a checkbox is for a choice sent with a form).
export const Switch = forwardRef<HTMLInputElement, SwitchProps>(function Switch(props, ref) {
  return <CheckControl ref={ref} {...props} role="switch" />;
});
