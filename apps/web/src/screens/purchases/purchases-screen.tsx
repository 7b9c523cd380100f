import { useTranslation } from "react-i18next";
import { useTab } from "../../app/routes/use-route";
import { OrdersTab } from "./orders-tab";
import { ReceiptsTab } from "./receipts-tab";
import { useStoreSetup } from "./store-setup";
import { SuppliersTab } from "./suppliers-tab";
import { ScreenTabs } from "../../app/shell/screen-tabs";

const TABS = ["suppliers", "orders", "invoices"] as const;

// The purchases route: suppliers and what the shop owes them, orders and their deliveries.
export default function PurchasesScreen() {
  const { t } = useTranslation();
  const setup = useStoreSetup();
  const [tab, setTab] = useTab("purchases", TABS, "suppliers");
  return (
    <section aria-labelledby="wn-screen-title" className="wn-purchases">
      <h1 id="wn-screen-title">{t("routes.purchases")}</h1>
      <ScreenTabs tabs={TABS} current={tab} onChoose={setTab} />
      {setup === null ? <p role="status">{t("app.loading")}</p> : null}
      {setup === "unknown" ? <p role="alert">{t("store.unavailable")}</p> : null}
      {setup && setup !== "unknown" ? (
        tab === "orders" ? <OrdersTab setup={setup} /> : tab === "invoices" ? <ReceiptsTab setup={setup} /> : <SuppliersTab setup={setup} />
      ) : null}
    </section>
  );
}
