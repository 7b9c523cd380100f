import { useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { useShop } from "../../app/shop/shop-context";
import { useStaffRights } from "../../app/use-staff-rights";
import { readShopFacts } from "../../cloud/shop-facts";
import { useSession } from "../../cloud/session/session-provider";
import { browserStores } from "../../cloud/storage";
import { logWarning } from "../../common/log";
import { newUlid } from "../../common/ulid";
import { createExpensesController } from "../../expenses/expenses-controller";
import type { Currency } from "../../sales/money";
import { loadShopSettings } from "../../sales/selling-reads";
import { currentShiftUid } from "../../shifts/shifts-repository";
import { useNotifyLocalChange, useSyncRevision } from "../../sync/ui/sync-context";
import { ExpensesView } from "./expenses-view";

// The expenses route: this shop's expenses over their controller, in the shop's currency.
export default function ExpensesScreen() {
  const { t } = useTranslation();
  const { handle, tenantId, deviceId } = useShop();
  const { state: session } = useSession();
  const rights = useStaffRights();
  const notifyLocalChange = useNotifyLocalChange();
  const revision = useSyncRevision();
  const stores = useMemo(() => browserStores(), []);
  const country = readShopFacts(stores.local, tenantId)?.country ?? null;
  const [currency, setCurrency] = useState<Currency | "unknown" | null>(null);
  const staffUid = session.staff?.uid ?? null;

  useEffect(() => {
    let live = true;
    loadShopSettings(handle.driver, tenantId, country).then(
      (settings) => live && setCurrency(settings?.currency ?? "unknown"),
      (error: unknown) => {
        logWarning("the expenses screen could not read the shop's settings", error);
        if (live) setCurrency("unknown");
      },
    );
    return () => {
      live = false;
    };
  }, [handle, tenantId, country]);

  const controller = useMemo(() => {
    if (currency === null || currency === "unknown") return null;
    const db = handle.driver;
    return createExpensesController({
      db,
      context: { tenantId, deviceId, staffUid, now: () => new Date(), newId: () => newUlid() },
      currency,
      recordExpense: (expense) => handle.repo.recordExpense(expense),
      currentShift: () => currentShiftUid({ db, tenantId, deviceId }),
      onLocalChange: notifyLocalChange,
    });
  }, [currency, handle, tenantId, deviceId, staffUid, notifyLocalChange]);
  useEffect(() => () => controller?.dispose(), [controller]);
  useEffect(() => {
    void controller?.refresh();
  }, [controller, revision]);

  if (currency === "unknown") return <p role="alert">{t("expenses.unavailable")}</p>;
  if (!controller) return <p role="status">{t("app.loading")}</p>;
  return <ExpensesView controller={controller} mayManage={rights.manageExpenses} />;
}
