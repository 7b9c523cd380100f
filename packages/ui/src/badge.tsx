import type { HTMLAttributes } from "react";
import { classNames } from "./class-names";
import type { Tone } from "./notice";

export interface BadgeProps extends HTMLAttributes<HTMLSpanElement> {
  /** Left out for a neutral badge (a count, a kind). */
  readonly tone?: Tone;
}

// A short state beside a name: "paid", "offline", a count.
export function Badge({ tone, className, ...rest }: BadgeProps) {
  return <span {...rest} data-tone={tone} className={classNames("wn-badge", className)} />;
}
