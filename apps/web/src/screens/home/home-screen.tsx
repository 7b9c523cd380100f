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

  const figure = (label: string, value: string) => (
    <div className="wn-figure">
      <dt>{label}</dt>
      <dd>
        <bdi dir="ltr">{value}</bdi>
      </dd>
    </div>
  );
  return (
    <section aria-labelledby="wn-screen-title">
      <h1 id="wn-screen-title">{t("routes.home")}</h1>
      {summary ? (
        <dl className="wn-figures">
          {figure(t("home.todaySales"), formatMinor(summary.salesMinor, i18n.language))}
          {figure(t("home.invoiceCount"), formatNumber(summary.invoiceCount, i18n.language))}
          {rights.viewProfit ? figure(t("home.netProfit"), formatMinor(summary.profitMinor, i18n.language)) : null}
        </dl>
      ) : null}
      <h2>{t("home.services")}</h2>
      <ul className="wn-tiles">
        {reachableByArea(rights).flatMap((group) =>
          group.targets.map((target) => (
            <li key={target.route}>
              <button type="button" className="wn-tile" onClick={() => navigate(target.route, target.tab)}>
                {t(`routes.${target.route}`)}
              </button>
            </li>
          )),
        )}
      </ul>
    </section>
  );
}
