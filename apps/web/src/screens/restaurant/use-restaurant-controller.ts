// Binds a restaurant controller to this till's shop, staff member, printers and sync revision.
import { useEffect, useMemo, useState } from "react";
import { useShop } from "../../app/shop/shop-context";
import { useSession } from "../../cloud/session/session-provider";
import { readShopFacts } from "../../cloud/shop-facts";
import { browserStores } from "../../cloud/storage";
import { logWarning } from "../../common/log";
import { usePrintTexts } from "../../i18n/language-provider";
import { useHostRuntime } from "../../platform/runtime-context";
import { findDishes } from "../../restaurant/dish";
import { createKitchenPort } from "../../restaurant/kitchen-port";
import { createRestaurantController, type RestaurantController } from "../../restaurant/restaurant-controller";
import { createRestaurantRepository } from "../../restaurant/restaurant-repository";
import type { Currency } from "../../common/money";
import { loadShopSettings } from "../../sales/selling-reads";
import { useNotifyLocalChange, useSyncRevision } from "../../sync/ui/sync-context";
import { kitchenTicketTexts } from "./kitchen-ticket-texts";
import { useWriteGuard } from "../../app/use-staff-rights";
import { guardWrites } from "../../staff/guard";

export type RestaurantSetup = { controller: RestaurantController; currency: Currency } | "loading" | "unknown" | "failed";

export function useRestaurantController(): RestaurantSetup {
  const print = usePrintTexts();
  const { handle, tenantId, deviceId } = useShop();
  const { state: session } = useSession();
  const { runtime } = useHostRuntime();
  const notifyLocalChange = useNotifyLocalChange();
  const revision = useSyncRevision();
  const stores = useMemo(() => browserStores(), []);
  const country = readShopFacts(stores.local, tenantId)?.country ?? null;
  const [currency, setCurrency] = useState<Currency | "unknown" | "failed" | null>(null);

  useEffect(() => {
    let live = true;
    loadShopSettings(handle.driver, tenantId, country).then(
      (settings) => live && setCurrency(settings ? settings.currency : "unknown"),
      (error: unknown) => {
        logWarning("the restaurant could not read the shop's settings", error);
        if (live) setCurrency("failed");
      },
    );
    return () => {
      live = false;
    };
  }, [handle, tenantId, country]);

  const staff = session.staff;
  const guard = useWriteGuard();
  const controller = useMemo(() => {
    if (currency === null || currency === "unknown" || currency === "failed") return null;
    // Laying out the floor needs its own right; taking orders is selling.
    const repo = guardWrites(createRestaurantRepository({ driver: handle.driver, tenantId, deviceId, currency }), { saveTable: "editTables", archiveTable: "editTables" }, guard);
    const tableNames = new Map<string, string>();
    const made = createRestaurantController({
      repo,
      kitchen: createKitchenPort({
        db: handle.driver,
        tenantId,
        repo,
        port: runtime?.platform.printer,
        rawPrinting: runtime?.capabilities.rawPrinting ?? false,
        locale: print.locale,
        ...kitchenTicketTexts(print.t),
        tableName: (uid) => tableNames.get(uid) ?? "",
      }),
      findDishes: (text) => findDishes(handle.repo, text),
      staffUid: staff?.uid ?? null,
      waiter: staff?.name ?? null,
      onLocalChange: notifyLocalChange,
    });
    made.subscribe(() => {
      for (const table of made.getState().tables) tableNames.set(table.uid, table.name);
    });
    return made;
  }, [currency, handle, tenantId, deviceId, runtime, print, staff?.uid, staff?.name, notifyLocalChange, guard]);

  useEffect(() => {
    void controller?.refresh();
    return () => controller?.dispose();
  }, [controller]);
  // Orders changed on other tills come in with the sync revision.
  useEffect(() => {
    if (revision > 0) void controller?.refresh();
  }, [revision, controller]);

  if (currency === "unknown" || currency === "failed") return currency;
  if (!controller || currency === null) return "loading";
  return { controller, currency };
}
