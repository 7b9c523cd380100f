// Stock and expired batches of the products in the cart, read again whenever the set of products changes.
// A read that fails keeps the last good answer and marks its part impaired until a later read succeeds.
import { useCallback, useEffect, useMemo, useState } from "react";
import { logWarning } from "../common/log";
import type { ExpiredBatch } from "../local-db/repository/batches";
import type { ShopRepository } from "../local-db/repository/shop-repository";
import type { CartLine } from "./cart";
import { expiredWarnings, stockShortfalls } from "./stock-warnings";

/** The two stock reads of the shop repository that selling needs. */
export type StockReads = Pick<ShopRepository, "getStockOnHandMany" | "getExpiredStockMany">;

export type StockPart = "stock" | "expiredStock";

/** Keeps the last good read; a failure of the latest request marks the part until a read succeeds. */
function useRead<T>(
  part: StockPart,
  key: string,
  read: (productUids: string[]) => Promise<ReadonlyMap<string, T>>,
): { values: ReadonlyMap<string, T>; failed: boolean } {
  const [state, setState] = useState(() => ({ values: new Map<string, T>() as ReadonlyMap<string, T>, failed: false }));
  useEffect(() => {
    if (key === "") return;
    let live = true;
    read(key.split("\n")).then(
      (values) => live && setState({ values, failed: false }),
      (error: unknown) => {
        logWarning(`could not read ${part}`, error);
        if (live) setState((s) => ({ ...s, failed: true }));
      },
    );
    return () => {
      live = false;
    };
  }, [part, key, read]);
  return state;
}

/** The products of the lines as one text, so that reads follow the set of products and not every change. */
function productsKey(lines: readonly CartLine[]): string {
  return [...new Set(lines.flatMap((l) => (l.productUid === null ? [] : [l.productUid])))].sort().join("\n");
}

/** Shortfalls and expired stock of the lines; `today` is the device's calendar date, YYYY-MM-DD. */
export function useStockWarnings(stock: StockReads, lines: readonly CartLine[], today: () => string) {
  const key = useMemo(() => productsKey(lines), [lines]);
  const readOnHand = useCallback((uids: string[]) => stock.getStockOnHandMany(uids), [stock]);
  const readExpired = useCallback((uids: string[]) => stock.getExpiredStockMany(uids, today()), [stock, today]);
  const onHand = useRead("stock", key, readOnHand);
  const expired = useRead<readonly ExpiredBatch[]>("expiredStock", key, readExpired);
  return {
    shortfalls: useMemo(() => stockShortfalls(lines, onHand.values), [lines, onHand.values]),
    expiredWarnings: useMemo(() => expiredWarnings(lines, expired.values), [lines, expired.values]),
    impaired: useMemo(() => {
      const parts = new Set<StockPart>();
      if (onHand.failed) parts.add("stock");
      if (expired.failed) parts.add("expiredStock");
      return parts;
    }, [onHand.failed, expired.failed]),
  };
}
