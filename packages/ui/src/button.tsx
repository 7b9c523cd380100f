import { forwardRef, type ButtonHTMLAttributes } from "react";
import { classNames } from "./class-names";

export type ButtonVariant = "primary" | "secondary" | "danger" | "quiet";

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  readonly variant?: ButtonVariant;
  /** The till's size: a target a finger hits without looking. */
  readonly large?: boolean;
}

const VARIANT_CLASS: Record<ButtonVariant, string> = {
  primary: "wn-button wn-primary",
  secondary: "wn-button",
  danger: "wn-button wn-danger",
  quiet: "wn-button wn-quiet",
};

// A button of the design system; type "button" unless told otherwise, so that no button submits a form by accident.
export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  { variant = "secondary", large = false, type = "button", className, ...rest },
  ref,
) {
  return <button ref={ref} type={type} className={classNames(VARIANT_CLASS[variant], large && "wn-large", className)} {...rest} />;
});
