// The page's shop databases: opened through the host runtime, with the owed
// erases kept in the page's local storage.
import { resolveHostRuntime } from "../platform/resolve-runtime";
import { createShopReplicas } from "./shop-replicas";

export const shopReplicas = createShopReplicas({
  resolveHost: () => resolveHostRuntime(),
  storage: () => globalThis.localStorage,
});

export const { openShopReplica, eraseShopReplica, settleOwedReplicaErasures } = shopReplicas;
