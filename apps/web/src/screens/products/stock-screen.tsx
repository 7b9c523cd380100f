import { useTranslation } from "react-i18next";
import { useTab } from "../../app/routes/use-route";
import { useStoreSetup } from "../purchases/store-setup";
import { Tabs } from "../purchases/tabs";
import { InventoryTab } from "./inventory-tab";
import { StocktakeTab } from "./stocktake-tab";

const TABS = ["inventory", "stocktake"] as const;

// The products route's stock tabs: balances, adjustments and batches at this branch, and stocktakes.
export default function StockScreen() {
  const { t } = useTranslation();
  const setup = useStoreSetup();
  const [tab, setTab] = useTab("products", TABS, "inventory");
  return (
    <section aria-labelledby="wn-screen-title" className="wn-stock">
      <h1 id="wn-screen-title">{t("routes.products")}</h1>
      <Tabs tabs={TABS} current={tab} label={(name) => t(`tabs.${name}`)} onPick={setTab} />
      {setup === null ? <p role="status">{t("app.loading")}</p> : null}
      {setup === "unknown" ? <p role="alert">{t("store.unavailable")}</p> : null}
      {setup && setup !== "unknown" ? (tab === "stocktake" ? <StocktakeTab setup={setup} /> : <InventoryTab setup={setup} />) : null}
    </section>
  );
}
