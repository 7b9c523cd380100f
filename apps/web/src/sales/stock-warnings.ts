// Selling more than the shelf holds only warns: the count may be behind the shelf, and a sale is never lost.
import type { CartLine } from "./cart";
import { roundQty } from "./quantity";

export interface StockShortfall {
  readonly productUid: string;
  readonly productName: string;
  /** Base units. */
  readonly onHand: number;
  readonly requested: number;
}

/**
 * The products whose lines together ask for more base units than are on hand. Products missing from the
 * stock map (stock could not be read) are not judged.
 */
export function stockShortfalls(lines: readonly CartLine[], onHand: ReadonlyMap<string, number>): StockShortfall[] {
  const requested = new Map<string, { productName: string; qty: number }>();
  for (const line of lines) {
    if (line.productUid === null || !onHand.has(line.productUid)) continue;
    const factor = line.units.find((u) => u.uid === line.unitUid)?.conversionFactor ?? 1;
    const entry = requested.get(line.productUid) ?? { productName: line.productName, qty: 0 };
    requested.set(line.productUid, { ...entry, qty: roundQty(entry.qty + line.qty * factor) });
  }
  return [...requested].flatMap(([productUid, { productName, qty }]) => {
    const held = onHand.get(productUid)!;
    return qty > held ? [{ productUid, productName, onHand: held, requested: qty }] : [];
  });
}
