import { useEffect, useMemo, useState } from "react";
import { readShopFacts } from "../../cloud/shop-facts";
import { useSession } from "../../cloud/session/session-provider";
import { browserStores } from "../../cloud/storage";
import { logWarning } from "../../common/log";
import { newUlid } from "../../common/ulid";
import type { StoreWriteContext } from "../../local-db/repository/store-writes";
import type { Currency } from "../../common/money";
import { loadShopSettings } from "../../sales/selling-reads";
import { useNotifyLocalChange, useSyncRevision } from "../../sync/ui/sync-context";
import { useWriteGuard } from "../use-staff-rights";
import { useShop } from "./shop-context";

/** What a screen that keeps the shop's records needs: the open shop, who writes and what they may write, and sync's hooks. */
export function useStoreScreen() {
  const shop = useShop();
  const { state: session } = useSession();
  const notifyLocalChange = useNotifyLocalChange();
  const revision = useSyncRevision();
  const stores = useMemo(() => browserStores(), []);
  const country = readShopFacts(stores.local, shop.tenantId)?.country ?? null;
  const staffUid = session.staff?.uid ?? null;
  const guard = useWriteGuard();
  const context: StoreWriteContext = useMemo(
    () => ({ tenantId: shop.tenantId, deviceId: shop.deviceId, staffUid, now: () => new Date(), newId: () => newUlid() }),
    [shop.tenantId, shop.deviceId, staffUid],
  );
  return { ...shop, country, context, guard, notifyLocalChange, revision };
}

/** The shop's currency from its settings: null while reading, "unknown" when it cannot be known. */
export function useShopCurrency(): Currency | "unknown" | null {
  const { handle, tenantId, country } = useStoreScreen();
  const [currency, setCurrency] = useState<Currency | "unknown" | null>(null);
  useEffect(() => {
    let live = true;
    loadShopSettings(handle.driver, tenantId, country).then(
      (settings) => live && setCurrency(settings?.currency ?? "unknown"),
      (error: unknown) => {
        logWarning("the shop's settings could not be read", error);
        if (live) setCurrency("unknown");
      },
    );
    return () => {
      live = false;
    };
  }, [handle, tenantId, country]);
  return currency;
}

/** A screen's controller: read again whenever sync brings changes, and disposed when it is replaced. */
export function useLiveController(controller: { refresh(): Promise<unknown>; dispose(): void } | null, revision: number): void {
  useEffect(() => () => controller?.dispose(), [controller]);
  useEffect(() => {
    void controller?.refresh();
  }, [controller, revision]);
}
