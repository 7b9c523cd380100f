// Selling more than the shelf holds only warns: the count may be behind the shelf, and a sale is never lost.
// Expired batches on the shelf are only sold from once a manager allows it for the sale.
import { roundQuantity } from "../common/quantity";
import type { ExpiredBatch } from "../local-db/repository/batches";
import type { CartLine } from "./cart";

export interface StockShortfall {
  readonly productUid: string;
  readonly productName: string;
  /** Base units. */
  readonly onHand: number;
  readonly requested: number;
}

export interface ExpiredWarning {
  readonly productUid: string;
  readonly productName: string;
  /** Base units held in the product's expired batches. */
  readonly expiredQty: number;
  readonly batches: readonly ExpiredBatch[];
}

export interface StockNotice {
  readonly key: "stock.oversell" | "stock.expiredNeedsManager";
  readonly values: Readonly<Record<string, string | number>>;
}

/** Each product of the lines with the base units its lines ask for together, in the order of first appearance. */
function requestedByProduct(lines: readonly CartLine[]): Map<string, { productName: string; qty: number }> {
  const requested = new Map<string, { productName: string; qty: number }>();
  for (const line of lines) {
    if (line.productUid === null) continue;
    const factor = line.units.find((u) => u.uid === line.unitUid)?.conversionFactor ?? 1;
    const entry = requested.get(line.productUid) ?? { productName: line.productName, qty: 0 };
    requested.set(line.productUid, { ...entry, qty: roundQuantity(entry.qty + line.qty * factor) });
  }
  return requested;
}

/**
 * The products whose lines together ask for more base units than are on hand. Products missing from the
 * stock map (stock could not be read) are not judged.
 */
export function stockShortfalls(lines: readonly CartLine[], onHand: ReadonlyMap<string, number>): StockShortfall[] {
  return [...requestedByProduct(lines)].flatMap(([productUid, { productName, qty }]) => {
    const held = onHand.get(productUid);
    return held !== undefined && qty > held ? [{ productUid, productName, onHand: held, requested: qty }] : [];
  });
}

/** The products of the lines that have expired batches still holding stock. */
export function expiredWarnings(
  lines: readonly CartLine[],
  expired: ReadonlyMap<string, readonly ExpiredBatch[]>,
): ExpiredWarning[] {
  return [...requestedByProduct(lines)].flatMap(([productUid, { productName }]) => {
    const batches = expired.get(productUid) ?? [];
    if (batches.length === 0) return [];
    const expiredQty = roundQuantity(batches.reduce((sum, b) => sum + b.qty, 0));
    return [{ productUid, productName, expiredQty, batches }];
  });
}

/** What the screen tells the cashier; expired stock stops being news once the manager has allowed it. */
export function stockNotices(
  shortfalls: readonly StockShortfall[],
  expired: readonly ExpiredWarning[],
  allowExpired: boolean,
): StockNotice[] {
  return [
    ...shortfalls.map((s): StockNotice => ({
      key: "stock.oversell",
      values: { name: s.productName, onHand: s.onHand, requested: s.requested },
    })),
    ...(allowExpired
      ? []
      : expired.map((w): StockNotice => ({
          key: "stock.expiredNeedsManager",
          values: { name: w.productName, qty: w.expiredQty },
        }))),
  ];
}
