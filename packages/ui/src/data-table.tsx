import { useState, type KeyboardEvent, type ReactNode } from "react";
import { classNames } from "./class-names";
import { EmptyRow } from "./table-frame";
import { rowWindow, WINDOW_FROM_ROWS } from "./row-window";

export interface Column<T> {
  readonly key: string;
  readonly header: ReactNode;
  readonly cell: (row: T) => ReactNode;
  /** "end" for figures: numbers and money line up at the end, in tabular figures. */
  readonly align?: "start" | "end";
}

export interface DataTableProps<T> {
  readonly columns: readonly Column<T>[];
  readonly rows: readonly T[];
  readonly rowKey: (row: T) => string;
  /** The table's name for assistive technology. */
  readonly label: string;
  /** Shown in place of the rows when there are none. */
  readonly emptyText: ReactNode;
  /** The count line ("12 of 40"), in the person's language; left out when the screen shows its own (ListMore). */
  readonly countText?: (shown: number, total: number) => string;
  /** All the rows there are, when only a page of them is given. */
  readonly total?: number;
  /** Makes each row a target: a click, Enter or Space on it. */
  readonly onRowClick?: (row: T) => void;
  /** Buttons at the end of each row, with their column's (visually hidden) header. */
  readonly rowActions?: { readonly header: string; readonly cell: (row: T) => ReactNode };
  /** data-* attributes of a row, by which tests and screens find it. */
  readonly rowData?: (row: T) => Readonly<Record<`data-${string}`, string>>;
  /** The height of every row in px: long lists draw only the rows in view, which needs one height. */
  readonly rowHeight?: number;
}

const alignClass = (align: Column<unknown>["align"]) => (align === "end" ? "wn-end" : undefined);

// A table of rows: header kept in view as the rows scroll, figures aligned at the end, an empty text, a
// count line. Past a few hundred rows only those in view are drawn (and the rest stand as two spacers).
export function DataTable<T>({ columns, rows, rowKey, label, emptyText, countText, total, onRowClick, rowActions, rowData, rowHeight = 44 }: DataTableProps<T>) {
  const [view, setView] = useState({ top: 0, height: 800 });
  const windowed = rows.length > WINDOW_FROM_ROWS;
  const { start, end } = windowed ? rowWindow(view.top, view.height, rowHeight, rows.length) : { start: 0, end: rows.length };
  const width = columns.length + (rowActions ? 1 : 0);
  const spacer = (count: number, key: string) =>
    count > 0 ? (
      <tr key={key} aria-hidden="true" className="wn-table-spacer" style={{ blockSize: count * rowHeight }}>
        <td colSpan={width} />
      </tr>
    ) : null;
  const activate = (row: T) => (event: KeyboardEvent<HTMLTableRowElement>) => {
    // Keys pressed on a button inside the row are that button's.
    if (event.target !== event.currentTarget || (event.key !== "Enter" && event.key !== " ")) return;
    event.preventDefault();
    onRowClick?.(row);
  };
  return (
    <div className="wn-data-table">
      <div
        className={classNames("wn-table-scroll", windowed && "wn-windowed")}
        // Rows that offer nothing to focus still scroll from the keyboard.
        {...(onRowClick || rowActions ? {} : { tabIndex: 0, role: "region", "aria-label": label })}
        onScroll={windowed ? (event) => setView({ top: event.currentTarget.scrollTop, height: event.currentTarget.clientHeight || view.height }) : undefined}
      >
        <table aria-label={label} aria-rowcount={windowed ? rows.length + 1 : undefined}>
          <thead>
            <tr>
              {columns.map((column) => (
                <th key={column.key} scope="col" className={alignClass(column.align)}>
                  {column.header}
                </th>
              ))}
              {rowActions ? (
                <th scope="col">
                  <span className="wn-visually-hidden">{rowActions.header}</span>
                </th>
              ) : null}
            </tr>
          </thead>
          <tbody>
            {rows.length === 0 ? (
              <EmptyRow columns={width}>{emptyText}</EmptyRow>
            ) : null}
            {spacer(start, "before")}
            {rows.slice(start, end).map((row, i) => (
              <tr
                key={rowKey(row)}
                {...rowData?.(row)}
                aria-rowindex={windowed ? start + i + 2 : undefined}
                className={onRowClick ? "wn-row-target" : undefined}
                style={windowed ? { blockSize: rowHeight } : undefined}
                tabIndex={onRowClick ? 0 : undefined}
                onClick={onRowClick ? () => onRowClick(row) : undefined}
                onKeyDown={onRowClick ? activate(row) : undefined}
              >
                {columns.map((column) => (
                  <td key={column.key} className={alignClass(column.align)}>
                    {column.cell(row)}
                  </td>
                ))}
                {rowActions ? (
                  // A button in the row acts for itself, not for the row.
                  <td className="wn-row-actions" onClick={(event) => event.stopPropagation()}>
                    {rowActions.cell(row)}
                  </td>
                ) : null}
              </tr>
            ))}
            {spacer(rows.length - end, "after")}
          </tbody>
        </table>
      </div>
      {/* An empty list's text says all there is: no "0 of 0" under it. */}
      {countText && (total ?? rows.length) > 0 ? (
        <p className="wn-table-count" role="status" data-figure="row-count">
          {countText(rows.length, total ?? rows.length)}
        </p>
      ) : null}
    </div>
  );
}
