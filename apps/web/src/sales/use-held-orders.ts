// The list of held carts, read at start and again whenever any window announces a change to it.
import { useCallback, useEffect, useState } from "react";
import { logWarning } from "../common/log";
import type { SqliteDriver } from "../local-db/sqlite-driver";
import type { Cart } from "./cart";
import type { HeldOrder } from "./held-orders";
import { onHeldOrdersChanged } from "./held-orders-signal";
import { loadHeldOrders } from "./held-orders-store";

export function useHeldOrders(db: SqliteDriver, currency: Cart["currency"]) {
  const [orders, setOrders] = useState<readonly HeldOrder[]>([]);
  const [failed, setFailed] = useState(false);
  // Reads may finish out of order; only the latest one is shown.
  const [reads, setReads] = useState(0);
  const reload = useCallback(() => setReads((n) => n + 1), []);

  useEffect(() => onHeldOrdersChanged(reload), [reload]);
  useEffect(() => {
    let live = true;
    loadHeldOrders(db, currency).then(
      (read) => {
        if (!live) return;
        setOrders(read);
        setFailed(false);
      },
      (error: unknown) => {
        logWarning("could not read the held carts", error);
        if (live) setFailed(true);
      },
    );
    return () => {
      live = false;
    };
  }, [db, currency, reads]);

  return { orders, failed, reload };
}
