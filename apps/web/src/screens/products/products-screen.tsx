import { useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { useTab } from "../../app/routes/use-route";
import { PageHeader, Tabs } from "@wendrilo/ui";
import { liveBranches } from "../../app/shop/branches";
import { useStoreScreen, useLiveController } from "../../app/shop/use-store-screen";
import { useStaffRights } from "../../app/use-staff-rights";
import { createCatalogueController } from "../../catalogue/catalogue-controller";
import { CategoriesTab } from "./categories-tab";
import { visibleTabs } from "../../app/routes/visible-tabs";
import { LabelsTab } from "./labels-tab";
import { ProductsTab } from "./products-tab";
import { StockTab } from "./stock-tab";
import { TransfersTab } from "./transfers-tab";
import "./products.css";

// The products route: the tabs this staff member may open (transfers only with more than one branch).
export default function ProductsScreen() {
  const { t } = useTranslation();
  const { handle, tenantId, context, guard, notifyLocalChange, revision } = useStoreScreen();
  const rights = useStaffRights();
  const [branchCount, setBranchCount] = useState(1);

  useEffect(() => {
    let live = true;
    liveBranches(handle.driver, tenantId).then(
      (branches) => live && setBranchCount(branches.length),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [handle, tenantId]);

  const tabs = visibleTabs("products", rights, branchCount);
  const [tab, setTab] = useTab("products", tabs, tabs[0] ?? "products");

  const controller = useMemo(
    () =>
      createCatalogueController({
        db: handle.driver,
        repo: handle.repo,
        context,
        guard,
        onLocalChange: notifyLocalChange,
      }),
    [handle, context, guard, notifyLocalChange],
  );
  useLiveController(controller, revision);

  return (
    <section aria-labelledby="wn-screen-title">
      <PageHeader title={t("routes.products")} />
      <Tabs tabs={tabs.map((id) => ({ id, label: t(`tabs.${id}`) }))} selected={tab} onSelect={(id) => setTab(id as typeof tab)}>
        {tab === "products" ? <ProductsTab controller={controller} mayManage={rights.manageCatalog} /> : null}
        {tab === "categories" ? <CategoriesTab controller={controller} db={handle.driver} tenantId={tenantId} mayManage={rights.manageCatalog} /> : null}
        {tab === "inventory" || tab === "stocktake" ? <StockTab tab={tab} /> : null}
        {tab === "labels" ? <LabelsTab /> : null}
        {tab === "transfers" ? <TransfersTab /> : null}
      </Tabs>
    </section>
  );
}
