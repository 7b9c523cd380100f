import type { HTMLAttributes, ReactNode } from "react";
import { classNames } from "./class-names";

// Key figures side by side ("today's sales", "invoices"), each a term and its value.
export function Stats({ className, ...rest }: HTMLAttributes<HTMLDListElement>) {
  return <dl {...rest} className={classNames("wn-figures", className)} />;
}

export interface StatProps extends Omit<HTMLAttributes<HTMLDivElement>, "children"> {
  readonly label: ReactNode;
  /** The figure, already written in the person's language; drawn left to right in tabular figures. */
  readonly value: ReactNode;
}

export function Stat({ label, value, className, ...rest }: StatProps) {
  return (
    <div {...rest} className={classNames("wn-figure", className)}>
      <dt>{label}</dt>
      <dd>
        <bdi dir="ltr" className="wn-figure-value">
          {value}
        </bdi>
      </dd>
    </div>
  );
}
