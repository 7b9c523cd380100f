import type { ReactNode } from "react";

export interface PageHeaderProps {
  readonly title: ReactNode;
  /** A line under the title: what the screen shows, or for whom. */
  readonly subtitle?: ReactNode;
  /** The screen's own buttons, at the end of the title's line. */
  readonly actions?: ReactNode;
}

// The head of a screen. The screen's section is labelled by its heading, hence the fixed id.
export function PageHeader({ title, subtitle, actions }: PageHeaderProps) {
  return (
    <header className="wn-page-header">
      <div className="wn-page-heading">
        <h1 id="wn-screen-title">{title}</h1>
        {subtitle ? <p className="wn-page-subtitle">{subtitle}</p> : null}
      </div>
      {actions ? <div className="wn-page-actions">{actions}</div> : null}
    </header>
  );
}
