// Binds the kitchen screen to this device's station: the stations, the choice, and where each dish on the
// board is prepared, read again whenever the orders change.
import { useCallback, useEffect, useState } from "react";
import { useShop } from "../../app/shop/shop-context";
import { logWarning } from "../../common/log";
import type { KitchenStation } from "../../receipts/kitchen-printing";
import type { OrderLine } from "../../restaurant/order-lines";
import { chosenStation, kitchenStations, readScreenStation, showsLine, stationsOfProducts, writeScreenStation } from "../../restaurant/kitchen-stations";
import type { TableOrder } from "../../restaurant/rows";

export interface KitchenStationView {
  readonly stations: readonly KitchenStation[];
  readonly chosen: string | null;
  choose(stationUid: string | null): void;
  shows(line: OrderLine): boolean;
}

export function useKitchenStation(orders: readonly TableOrder[]): KitchenStationView {
  const { handle, tenantId } = useShop();
  const db = handle.driver;
  const [stations, setStations] = useState<readonly KitchenStation[]>([]);
  const [chosen, setChosen] = useState<string | null>(null);
  const [productStation, setProductStation] = useState<ReadonlyMap<string, string>>(new Map());

  useEffect(() => {
    let live = true;
    Promise.all([kitchenStations(db, tenantId), readScreenStation(db)]).then(
      ([known, stored]) => {
        if (!live) return;
        setStations(known);
        setChosen(stored);
      },
      (error: unknown) => logWarning("the kitchen's stations could not be read", error),
    );
    return () => {
      live = false;
    };
  }, [db, tenantId]);

  useEffect(() => {
    let live = true;
    stationsOfProducts(db, tenantId, orders.flatMap((order) => order.lines)).then(
      (found) => live && setProductStation(found),
      (error: unknown) => logWarning("the dishes' kitchen stations could not be read", error),
    );
    return () => {
      live = false;
    };
  }, [db, tenantId, orders]);

  const choose = useCallback(
    (stationUid: string | null) => {
      setChosen(stationUid);
      writeScreenStation(db, stationUid).catch((error: unknown) => logWarning("the kitchen screen's station could not be kept", error));
    },
    [db],
  );
  const shown = chosenStation(chosen, stations);
  return { stations, chosen: shown, choose, shows: (line) => showsLine(line, shown, productStation) };
}
