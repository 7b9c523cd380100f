import { useId, type HTMLAttributes, type ReactNode } from "react";
import { classNames } from "./class-names";

export interface CardProps extends Omit<HTMLAttributes<HTMLElement>, "title"> {
  /** The card's heading, which names it. */
  readonly title?: ReactNode;
  /** Buttons at the end of the heading's line. */
  readonly actions?: ReactNode;
}

// A block of the screen on its own surface. With a title it is a section named by it.
export function Card({ title, actions, className, children, ...rest }: CardProps) {
  const titleId = useId();
  if (!title) {
    return (
      <div {...rest} className={classNames("wn-card", className)}>
        {children}
      </div>
    );
  }
  return (
    <section aria-labelledby={titleId} {...rest} className={classNames("wn-card", className)}>
      <div className="wn-card-head">
        <h2 id={titleId}>{title}</h2>
        {actions ? <div className="wn-card-actions">{actions}</div> : null}
      </div>
      {children}
    </section>
  );
}
