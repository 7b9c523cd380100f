import { createContext, useContext } from "react";
import type { ReplicaHandle } from "../../local-db/shop-replicas";

export interface OpenShop {
  tenantId: string;
  deviceId: string;
  handle: ReplicaHandle;
}

export const ShopContext = createContext<OpenShop | null>(null);

// The signed-in shop's open database; only screens behind the database gate ask for it.
export function useShop(): OpenShop {
  const shop = useContext(ShopContext);
  if (!shop) throw new Error("useShop must be used behind the shop database gate");
  return shop;
}
