import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { useShopCurrency, useStoreScreen, useLiveController } from "../../app/shop/use-store-screen";
import { useActionRights } from "../../app/use-staff-rights";
import { createExpensesController } from "../../expenses/expenses-controller";
import { currentShiftUid } from "../../shifts/shifts-repository";
import { ExpensesView } from "./expenses-view";

// The expenses route: this shop's expenses over their controller, in the shop's currency.
export default function ExpensesScreen() {
  const { t } = useTranslation();
  const { handle, tenantId, deviceId, context, guard, notifyLocalChange, revision } = useStoreScreen();
  const currency = useShopCurrency();
  const may = useActionRights();
  const controller = useMemo(() => {
    if (currency === null || currency === "unknown") return null;
    const db = handle.driver;
    return createExpensesController({
      db,
      context,
      guard,
      currency,
      recordExpense: (expense) => handle.repo.recordExpense(expense),
      currentShift: () => currentShiftUid({ db, tenantId, deviceId }),
      onLocalChange: notifyLocalChange,
    });
  }, [currency, handle, tenantId, deviceId, context, guard, notifyLocalChange]);
  useLiveController(controller, revision);

  if (currency === "unknown") return <p role="alert">{t("expenses.unavailable")}</p>;
  if (!controller) return <p role="status">{t("app.loading")}</p>;
  return <ExpensesView controller={controller} mayManage={may.recordExpenses} />;
}
