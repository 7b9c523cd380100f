import type { HTMLAttributes, ReactNode } from "react";
import { classNames } from "./class-names";

export type Tone = "info" | "success" | "warning" | "error";

export interface NoticeProps extends Omit<HTMLAttributes<HTMLDivElement>, "role" | "title"> {
  readonly tone?: Tone;
  /** A first line in bold, when the notice says more than one thing. */
  readonly title?: ReactNode;
  readonly children?: ReactNode;
}

// A message in the page. An error interrupts (alert); anything else is read out when the reader is free (status).
export function Notice({ tone = "info", title, children, className, ...rest }: NoticeProps) {
  return (
    <div {...rest} role={tone === "error" ? "alert" : "status"} data-tone={tone} className={classNames("wn-message", className)}>
      {title ? <p className="wn-message-title">{title}</p> : null}
      {children}
    </div>
  );
}
