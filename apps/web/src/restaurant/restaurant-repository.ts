// The restaurant repository: one object bound to a shop database, this till and its branch.
import type { RestaurantContext } from "./repository/context";
import { markKitchenSent, setKitchenStatus, setLinesReady } from "./repository/kitchen";
import { mergeOrders, moveOrder, splitOrder } from "./repository/moves";
import { cancelOrder, getOrder, listLiveOrders, listOpenOrders, openOrder, saveOrderLines, settleOrder, settlePendingSalesOf } from "./repository/orders";
import { releaseAllFromRegister, releaseFromRegister, sendToRegister } from "./repository/register";
import { archiveTable, listFloors, listModifierGroups, listTables, saveTable } from "./repository/tables";

type Bound<F> = F extends (context: RestaurantContext, ...rest: infer A) => infer R ? (...rest: A) => R : never;

const operations = {
  listTables,
  listFloors,
  saveTable,
  archiveTable,
  listModifierGroups,
  listOpenOrders,
  listLiveOrders,
  getOrder,
  openOrder,
  saveOrderLines,
  mergeOrders,
  splitOrder,
  moveOrder,
  markKitchenSent,
  setKitchenStatus,
  setLinesReady,
  sendToRegister,
  releaseFromRegister,
  releaseAllFromRegister,
  settleOrder,
  settlePendingSalesOf,
  cancelOrder,
};

export type RestaurantRepository = { readonly [K in keyof typeof operations]: Bound<(typeof operations)[K]> };

export function createRestaurantRepository(context: RestaurantContext): RestaurantRepository {
  const bound = Object.fromEntries(
    Object.entries(operations).map(([name, operation]) => [name, (...args: unknown[]) => (operation as (...a: unknown[]) => unknown)(context, ...args)]),
  );
  return bound as RestaurantRepository;
}

export type { RestaurantContext };
