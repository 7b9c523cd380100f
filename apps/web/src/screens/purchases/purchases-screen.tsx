import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button, Notice, PageHeader, Tabs } from "@wendrilo/ui";
import { useTab } from "../../app/routes/use-route";
import { NewOrder } from "./new-order";
import { OrderDetail } from "./order-detail";
import { OrdersTab } from "./orders-tab";
import { ReceiptsTab } from "./receipts-tab";
import { useStoreSetup, type StoreSetup } from "./store-setup";
import { SupplierAccount } from "./supplier-account";
import { SupplierForm } from "./supplier-form";
import { SuppliersTab } from "./suppliers-tab";
import "./purchases.css";

const TABS = ["suppliers", "orders", "invoices"] as const;

/** What takes the whole screen in place of the lists, each with its way back. */
type View = { readonly kind: "supplier" | "order"; readonly uid: string } | { readonly kind: "new-order" };

// The purchases route: suppliers and what the shop owes them, orders and their deliveries.
export default function PurchasesScreen() {
  const { t } = useTranslation();
  const setup = useStoreSetup();
  const [tab, setTab] = useTab("purchases", TABS, "suppliers");
  const [view, setView] = useState<View | null>(null);
  const [adding, setAdding] = useState(false);
  // Read the lists again once a view or dialog has changed what they show.
  const [revision, setRevision] = useState(0);
  const back = () => {
    setView(null);
    setRevision((n) => n + 1);
  };
  const ready = setup !== null && setup !== "unknown" ? setup : null;
  if (ready && view) return <OpenView setup={ready} view={view} onOpen={setView} onBack={back} />;
  const add =
    ready?.mayManagePurchasing && tab !== "invoices" ? (
      <Button variant="primary" data-action={tab === "orders" ? "new-order" : "new-supplier"} onClick={() => (tab === "orders" ? setView({ kind: "new-order" }) : setAdding(true))}>
        {t(tab === "orders" ? "purchases.orders.add" : "purchases.suppliers.add")}
      </Button>
    ) : null;
  return (
    <section aria-labelledby="wn-screen-title" className="wn-purchases">
      <PageHeader title={t("routes.purchases")} actions={add} />
      <Tabs tabs={TABS.map((id) => ({ id, label: t(`tabs.${id}`) }))} selected={tab} onSelect={setTab}>
        {setup === null ? <p role="status">{t("app.loading")}</p> : null}
        {setup === "unknown" ? <Notice tone="error">{t("store.unavailable")}</Notice> : null}
        {ready ? (
          tab === "orders" ? (
            <OrdersTab setup={ready} revision={revision} onOpen={(uid) => setView({ kind: "order", uid })} />
          ) : tab === "invoices" ? (
            <ReceiptsTab setup={ready} />
          ) : (
            <SuppliersTab setup={ready} revision={revision} onOpen={(uid) => setView({ kind: "supplier", uid })} />
          )
        ) : null}
      </Tabs>
      {ready && adding ? (
        <SupplierForm
          setup={ready}
          onDone={() => {
            setAdding(false);
            setRevision((n) => n + 1);
          }}
        />
      ) : null}
    </section>
  );
}

function OpenView({ setup, view, onOpen, onBack }: { setup: StoreSetup; view: View; onOpen: (view: View) => void; onBack: () => void }) {
  if (view.kind === "new-order") return <NewOrder setup={setup} onDone={(uid) => (uid ? onOpen({ kind: "order", uid }) : onBack())} />;
  if (view.kind === "order") return <OrderDetail key={view.uid} setup={setup} uid={view.uid} onBack={onBack} />;
  return <SupplierAccount key={view.uid} setup={setup} uid={view.uid} onBack={onBack} />;
}
