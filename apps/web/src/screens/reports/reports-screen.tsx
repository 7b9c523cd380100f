// The reports route: the shop's figures for a period at this branch or all, read from the till's own database.
import { useCallback } from "react";
import { useTranslation } from "react-i18next";
import { useShop } from "../../app/shop/shop-context";
import { useStaffRights } from "../../app/use-staff-rights";
import { useSession } from "../../cloud/session/session-provider";
import { readShopFacts } from "../../cloud/shop-facts";
import { browserStores } from "../../cloud/storage";
import { newUlid } from "../../common/ulid";
import { createReportsController } from "../../reports/reports-controller";
import { loadShopSettings } from "../../sales/selling-reads";
import { listBranches } from "../../staff/branches/branches";
import { useLoad } from "../settings/use-load";
import { ReportsView } from "./reports-view";

export default function ReportsScreen() {
  const { t } = useTranslation();
  const { handle, tenantId, deviceId } = useShop();
  const rights = useStaffRights();
  const staffUid = useSession().state.staff?.uid;
  const load = useCallback(async () => {
    const db = handle.driver;
    const viewer = { staffUid: staffUid ?? null, deviceId, now: () => new Date(), newUid: () => newUlid() };
    const country = readShopFacts(browserStores().local, tenantId)?.country ?? null;
    const [settings, branches] = await Promise.all([loadShopSettings(db, tenantId, country), listBranches(db, tenantId)]);
    if (!settings) return null;
    const own = branches.find((branch) => branch.deviceUids.includes(deviceId))?.uid ?? tenantId;
    return {
      controller: createReportsController({ db, tenantId, tax: settings.tax, currency: settings.currency, rights, viewer }),
      currency: settings.currency,
      branches,
      own,
    };
  }, [handle, tenantId, deviceId, rights, staffUid]);
  const [loaded] = useLoad(load);

  return (
    <section aria-labelledby="wn-screen-title">
      <h1 id="wn-screen-title">{t("routes.reports")}</h1>
      {loaded.state === "loading" ? <p role="status">{t("reports.loading")}</p> : null}
      {loaded.state === "failed" ? <p role="alert">{t("reports.failed")}</p> : null}
      {loaded.state === "ready" && loaded.value === null ? <p role="alert">{t("reports.noCountry")}</p> : null}
      {loaded.state === "ready" && loaded.value !== null ? <ReportsView {...loaded.value} /> : null}
    </section>
  );
}
