import { Button, Card, PageHeader, Stat, Stats } from "@wendrilo/ui";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { navigate } from "../../app/routes/navigate";
import { useShop } from "../../app/shop/shop-context";
import { reachableByArea } from "../../app/shell/navigation";
import { useStaffRights } from "../../app/use-staff-rights";
import { readShopFacts } from "../../cloud/shop-facts";
import { browserStores } from "../../cloud/storage";
import { formatMinor, formatNumber } from "../../i18n/number-format";
import { loadShopSettings } from "../../sales/selling-reads";
import { todaySummary, type TodaySummary } from "./today-summary";

export default function HomeScreen() {
  const { t, i18n } = useTranslation();
  const { handle, tenantId } = useShop();
  const rights = useStaffRights();
  const [summary, setSummary] = useState<TodaySummary | null>(null);
  useEffect(() => {
    let live = true;
    const country = readShopFacts(browserStores().local, tenantId)?.country ?? null;
    loadShopSettings(handle.driver, tenantId, country)
      .then((settings) => (settings ? todaySummary(handle.driver, tenantId, settings) : null))
      .then((next) => live && setSummary(next), () => undefined);
    return () => {
      live = false;
    };
  }, [handle, tenantId]);

  return (
    <section aria-labelledby="wn-screen-title">
      <PageHeader title={t("routes.home")} />
      {summary ? (
        <Stats>
          <Stat label={t("home.todaySales")} value={formatMinor(summary.salesMinor, i18n.language)} />
          <Stat label={t("home.invoiceCount")} value={formatNumber(summary.invoiceCount, i18n.language)} />
          {rights.viewProfit ? <Stat label={t("home.netProfit")} value={formatMinor(summary.profitMinor, i18n.language)} /> : null}
        </Stats>
      ) : null}
      <Card title={t("home.services")}>
        <ul className="wn-tiles">
          {reachableByArea(rights).flatMap((group) =>
            group.targets.map((target) => (
              <li key={target.route}>
                <Button large className="wn-tile" onClick={() => navigate(target.route, target.tab)}>
                  {t(`routes.${target.route}`)}
                </Button>
              </li>
            )),
          )}
        </ul>
      </Card>
    </section>
  );
}
