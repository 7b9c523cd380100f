import type { LastSaleSlot } from "../../receipts/last-sale";
import { createContext, useContext } from "react";
import type { ReplicaHandle } from "../../local-db/shop-replicas";
import type { OnlineOrderLinks } from "../../sales/posting/online-order-links";

export interface OpenShop {
  tenantId: string;
  deviceId: string;
  handle: ReplicaHandle;
  /** The one keeper of this shop's pending online-order links, so their reads and writes stay in turn. */
  orderLinks: OnlineOrderLinks;
  /** The till's last posted sale, for printing it again. */
  lastSale: LastSaleSlot;
}

export const ShopContext = createContext<OpenShop | null>(null);

// The signed-in shop's open database; only screens behind the database gate ask for it.
export function useShop(): OpenShop {
  const shop = useContext(ShopContext);
  if (!shop) throw new Error("useShop must be used behind the shop database gate");
  return shop;
}
