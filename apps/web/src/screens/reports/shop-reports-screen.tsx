// The reports over this shop's database as the signed-in staff member may read them, once its settings and
// branches are read; the reports and assistant screens both stand on it.
import { Notice, PageHeader } from "@wendrilo/ui";
import { useCallback, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useShop } from "../../app/shop/shop-context";
import { useStaffRights } from "../../app/use-staff-rights";
import { useSession } from "../../cloud/session/session-provider";
import { readShopFacts } from "../../cloud/shop-facts";
import { browserStores } from "../../cloud/storage";
import { newUlid } from "../../common/ulid";
import { createReportsController, type ReportsController } from "../../reports/reports-controller";
import type { Currency } from "../../common/money";
import { loadShopSettings } from "../../sales/selling-reads";
import { listBranches, type BranchRow } from "../../staff/branches/branches";
import { useLoad } from "../settings/use-load";

export interface ShopReports {
  readonly reports: ReportsController;
  readonly currency: Currency;
  readonly branches: readonly BranchRow[];
  /** The branch this till is bound to, else the main one. */
  readonly own: string;
}

/** The route's title over its body, drawn once the shop's reports can be read. */
export function ShopReportsScreen({ route, children }: { route: "reports" | "assistant"; children: (shop: ShopReports) => ReactNode }) {
  const { t } = useTranslation();
  const { handle, tenantId, deviceId } = useShop();
  const { state, client } = useSession();
  const rights = useStaffRights();
  const staffUid = state.staff?.uid ?? null;
  const load = useCallback(async (): Promise<ShopReports | null> => {
    const db = handle.driver;
    const country = readShopFacts(browserStores().local, tenantId)?.country ?? null;
    const [settings, branches] = await Promise.all([loadShopSettings(db, tenantId, country), listBranches(db, tenantId)]);
    if (!settings) return null;
    const viewer = { staffUid, deviceId, now: () => new Date(), newUid: () => newUlid() };
    return {
      reports: createReportsController({
        db,
        tenantId,
        tax: settings.tax,
        taxHistory: settings.taxHistory,
        currency: settings.currency,
        rights,
        viewer,
        benchmarks: () => client.benchmarks.get(),
        online: () => navigator.onLine,
      }),
      currency: settings.currency,
      branches,
      own: branches.find((branch) => branch.deviceUids.includes(deviceId))?.uid ?? tenantId,
    };
  }, [handle, tenantId, deviceId, rights, staffUid, client]);
  const [loaded] = useLoad(load);

  return (
    <section aria-labelledby="wn-screen-title">
      <PageHeader title={t(`routes.${route}`)} />
      {loaded.state === "loading" ? <Notice>{t("reports.loading")}</Notice> : null}
      {loaded.state === "failed" ? <Notice tone="error">{t("reports.failed")}</Notice> : null}
      {loaded.state === "ready" && loaded.value === null ? <Notice tone="error">{t("reports.noCountry")}</Notice> : null}
      {loaded.state === "ready" && loaded.value !== null ? children(loaded.value) : null}
    </section>
  );
}
