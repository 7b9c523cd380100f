/** Past this many rows a table draws only the rows in view. */
export const WINDOW_FROM_ROWS = 200;

export interface RowWindow {
  /** First row drawn. */
  readonly start: number;
  /** One past the last row drawn. */
  readonly end: number;
}

/**
 * The rows to draw for a scroll offset: those in view and a few either side, so that a quick scroll does not
 * show blank space. Rows are of one fixed height; offsets past either end are held to the list.
 */
export function rowWindow(scrollTop: number, viewport: number, rowHeight: number, count: number, overscan = 8): RowWindow {
  if (count === 0 || !(rowHeight > 0)) return { start: 0, end: 0 };
  const top = Number.isFinite(scrollTop) ? Math.max(0, scrollTop) : 0;
  const first = Math.min(count - 1, Math.floor(top / rowHeight));
  const inView = Math.ceil(Math.max(0, viewport) / rowHeight) + 1;
  return { start: Math.max(0, first - overscan), end: Math.min(count, first + inView + overscan) };
}
