import { useTranslation } from "react-i18next";
import { Notice } from "@wendrilo/ui";
import { useStoreSetup } from "../purchases/store-setup";
import { InventoryTab } from "./inventory-tab";
import { StocktakeTab } from "./stocktake-tab";

// The products route's stock tabs: balances, adjustments and batches at this branch, and stocktakes.
export function StockTab({ tab }: { tab: "inventory" | "stocktake" }) {
  const { t } = useTranslation();
  const setup = useStoreSetup();
  if (setup === null) return <Notice>{t("app.loading")}</Notice>;
  if (setup === "unknown") return <Notice tone="error">{t("store.unavailable")}</Notice>;
  return <div className="wn-stock">{tab === "stocktake" ? <StocktakeTab setup={setup} /> : <InventoryTab setup={setup} />}</div>;
}
