// Categories as a tree for the screen: each parent followed by its children, in their order.
import type { Row } from "../local-db/statement-driver";

export interface TreeCategory {
  readonly row: Row;
  readonly depth: number;
}

const text = (value: unknown) => (typeof value === "string" ? value : "");

/**
 * The rows, already in sort order, placed depth first under their parents. A row whose parent is not
 * listed, or that sits in a loop of parents, is shown at the top level rather than lost.
 */
export function categoryTree(rows: readonly Row[]): TreeCategory[] {
  const uids = new Set(rows.map((row) => text(row.uid)));
  const children = new Map<string, Row[]>();
  for (const row of rows) {
    const parent = uids.has(text(row.parent_uid)) && text(row.parent_uid) !== text(row.uid) ? text(row.parent_uid) : "";
    children.set(parent, [...(children.get(parent) ?? []), row]);
  }
  const placed = new Set<string>();
  const out: TreeCategory[] = [];
  const visit = (parent: string, depth: number) => {
    for (const row of children.get(parent) ?? []) {
      if (placed.has(text(row.uid))) continue;
      placed.add(text(row.uid));
      out.push({ row, depth });
      visit(text(row.uid), depth + 1);
    }
  };
  visit("", 0);
  for (const row of rows) if (!placed.has(text(row.uid))) {
    placed.add(text(row.uid));
    out.push({ row, depth: 0 });
    visit(text(row.uid), 1);
  }
  return out;
}
