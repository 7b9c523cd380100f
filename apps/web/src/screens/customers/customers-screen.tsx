import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { useShopCurrency, useStoreScreen, useLiveController } from "../../app/shop/use-store-screen";
import { useActionRights } from "../../app/use-staff-rights";
import { createCustomersController } from "../../customers/customers-controller";
import { currentShiftUid } from "../../shifts/shifts-repository";
import { CustomersView } from "./customers-view";

// The customers route: this shop's customers over their controller, in the shop's currency.
export default function CustomersScreen() {
  const { t } = useTranslation();
  const { handle, tenantId, deviceId, context, guard, notifyLocalChange, revision } = useStoreScreen();
  const currency = useShopCurrency();
  const may = useActionRights();
  const controller = useMemo(() => {
    if (currency === null || currency === "unknown") return null;
    const db = handle.driver;
    return createCustomersController({
      db,
      context,
      guard,
      currency,
      currentShift: () => currentShiftUid({ db, tenantId, deviceId }),
      onLocalChange: notifyLocalChange,
    });
  }, [currency, handle, tenantId, deviceId, context, guard, notifyLocalChange]);
  useLiveController(controller, revision);

  if (currency === "unknown") return <p role="alert">{t("customers.unavailable")}</p>;
  if (!controller) return <p role="status">{t("app.loading")}</p>;
  return <CustomersView controller={controller} mayManage={may.manageCustomers} mayTakePayments={may.takeCustomerPayment} />;
}
