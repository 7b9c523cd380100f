// What the purchases and stock screens need from the till: the shop's currency, the signed-in staff member and
// what they may do, and the repositories bound to them.
import { useEffect, useMemo, useState } from "react";
import { useShop } from "../../app/shop/shop-context";
import { useActionRights, useWriteGuard } from "../../app/use-staff-rights";
import { useSession } from "../../cloud/session/session-provider";
import { readShopFacts } from "../../cloud/shop-facts";
import { browserStores } from "../../cloud/storage";
import { logWarning } from "../../common/log";
import { createPurchasingRepository, createStockRepository } from "../../local-db/repository/stock-writes/repositories";
import type { Currency } from "../../common/money";
import { loadShopSettings } from "../../sales/selling-reads";
import { currentShiftUid } from "../../shifts/shifts-repository";
import { createPurchasingActions } from "../../purchasing/purchasing-actions";
import { guardedStock } from "../../stock/guarded-stock";
import { useNotifyLocalChange } from "../../sync/ui/sync-context";

const PURCHASING_WRITES = [
  "saveSupplier", "archiveSupplier", "recordSupplierPayment", "createPurchaseOrder", "markOrdered", "cancelPurchaseOrder", "receivePo", "postSupplierReturn",
] as const;
const STOCK_WRITES = ["adjustStock", "openBatch", "updateBatch", "writeOffBatch", "startStocktake", "setCountedQty", "postStocktake", "cancelStocktake"] as const;


/** The repository with each write telling the sync engine, once it succeeded, that there is something to push. */
function notifying<T extends Record<string, unknown>>(repo: T, writes: readonly (keyof T)[], notify: () => void): T {
  const wrapped = { ...repo };
  for (const name of writes) {
    const write = repo[name] as (...args: unknown[]) => Promise<unknown>;
    wrapped[name] = (async (...args: unknown[]) => {
      const answer = await write(...args);
      notify();
      return answer;
    }) as T[typeof name];
  }
  return wrapped;
}

export function useStoreSetup() {
  const { handle, tenantId, deviceId } = useShop();
  const { state: session } = useSession();
  const may = useActionRights();
  const guard = useWriteGuard();
  const notifyLocalChange = useNotifyLocalChange();
  const [currency, setCurrency] = useState<Currency | "unknown" | null>(null);
  const country = useMemo(() => readShopFacts(browserStores().local, tenantId)?.country ?? null, [tenantId]);

  useEffect(() => {
    let live = true;
    loadShopSettings(handle.driver, tenantId, country).then(
      (settings) => live && setCurrency(settings?.currency ?? "unknown"),
      (error: unknown) => {
        logWarning("the shop's currency could not be read", error);
        if (live) setCurrency("unknown");
      },
    );
    return () => {
      live = false;
    };
  }, [handle, tenantId, country]);

  const staff = session.staff;
  return useMemo(() => {
    if (currency === null || currency === "unknown") return currency;
    const context = { tenantId, deviceId, staffUid: staff?.uid ?? null, currency };
    const purchasing = createPurchasingRepository(handle.driver, context);
    const stock = notifying(guardedStock(createStockRepository(handle.driver, context), guard), STOCK_WRITES, notifyLocalChange);
    return {
      currency,
      purchasing,
      stock,
      actions: createPurchasingActions({
        repo: notifying(purchasing, PURCHASING_WRITES, notifyLocalChange),
        guard,
        openShiftUid: () => currentShiftUid({ db: handle.driver, tenantId, deviceId }),
      }),
      mayManagePurchasing: may.editPurchasing,
      mayUpdateInventory: may.adjustStock,
      mayStocktake: may.countStock,
    };
  }, [currency, handle, tenantId, deviceId, staff, may, guard, notifyLocalChange]);
}

export type StoreSetup = Exclude<ReturnType<typeof useStoreSetup>, null | "unknown">;
