// The floor's tables in rows as they stand: those placed at about the same depth share a row, ordered across
// it. Cards of one size then never overlap, whatever places a shop typed in.
import type { FloorTable } from "../../restaurant/repository/tables";

/** Tables whose places lie this close in depth stand in one row. */
export const ROW_BAND = 80;

export function planRows(tables: readonly FloorTable[]): FloorTable[][] {
  const byDepth = [...tables].sort((a, b) => a.posY - b.posY || a.posX - b.posX);
  const rows: FloorTable[][] = [];
  for (const table of byDepth) {
    const row = rows.at(-1);
    if (row && table.posY - row[0]!.posY < ROW_BAND) row.push(table);
    else rows.push([table]);
  }
  return rows.map((row) => row.sort((a, b) => a.posX - b.posX || a.name.localeCompare(b.name)));
}
