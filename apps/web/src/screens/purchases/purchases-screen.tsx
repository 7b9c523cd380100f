import { useTranslation } from "react-i18next";
import { Notice, PageHeader, Tabs } from "@wendrilo/ui";
import { useTab } from "../../app/routes/use-route";
import { OrdersTab } from "./orders-tab";
import { ReceiptsTab } from "./receipts-tab";
import { useStoreSetup } from "./store-setup";
import { SuppliersTab } from "./suppliers-tab";
import "./purchases.css";

const TABS = ["suppliers", "orders", "invoices"] as const;

// The purchases route: suppliers and what the shop owes them, orders and their deliveries.
export default function PurchasesScreen() {
  const { t } = useTranslation();
  const setup = useStoreSetup();
  const [tab, setTab] = useTab("purchases", TABS, "suppliers");
  return (
    <section aria-labelledby="wn-screen-title" className="wn-purchases">
      <PageHeader title={t("routes.purchases")} />
      <Tabs tabs={TABS.map((id) => ({ id, label: t(`tabs.${id}`) }))} selected={tab} onSelect={setTab}>
        {setup === null ? <p role="status">{t("app.loading")}</p> : null}
        {setup === "unknown" ? <Notice tone="error">{t("store.unavailable")}</Notice> : null}
        {setup && setup !== "unknown" ? (
          tab === "orders" ? <OrdersTab setup={setup} /> : tab === "invoices" ? <ReceiptsTab setup={setup} /> : <SuppliersTab setup={setup} />
        ) : null}
      </Tabs>
    </section>
  );
}
