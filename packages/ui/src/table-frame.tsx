import type { ReactNode } from "react";
import { Button } from "./button";

// A table the screen draws itself (a grid of fields to fill in, row by row) in the data table's frame: it
// scrolls inside itself with its header in view, and cells with class "wn-end" hold figures.
export function TableFrame({ children }: { children: ReactNode }) {
  return (
    <div className="wn-data-table">
      <div className="wn-table-scroll">{children}</div>
    </div>
  );
}

/** What a table says in place of rows when it has none, across its columns. */
export function EmptyRow({ columns, children }: { columns: number; children: ReactNode }) {
  return (
    <tr>
      <td colSpan={columns} className="wn-table-empty">
        {children}
      </td>
    </tr>
  );
}

/** A drawn row's one action, at its end; the cell stays, empty, where the row does not offer it. */
export function RowAction({ label, onClick, offered = true, disabled }: { label: ReactNode; onClick: () => void; offered?: boolean; disabled?: boolean }) {
  return (
    <td className="wn-row-actions">
      {offered ? (
        <Button variant="quiet" disabled={disabled} onClick={onClick}>
          {label}
        </Button>
      ) : null}
    </td>
  );
}
