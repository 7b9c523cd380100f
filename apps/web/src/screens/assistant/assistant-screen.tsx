// The assistant route: the controller over this shop's database, the reports and the cloud's assistant.
import { useCallback } from "react";
import { useTranslation } from "react-i18next";
import { useShop } from "../../app/shop/shop-context";
import { useStaffRights } from "../../app/use-staff-rights";
import { createAssistantController } from "../../assistant/assistant-controller";
import { useSession } from "../../cloud/session/session-provider";
import { readShopFacts } from "../../cloud/shop-facts";
import { browserStores } from "../../cloud/storage";
import { newUlid } from "../../common/ulid";
import { createReportsController } from "../../reports/reports-controller";
import { loadShopSettings } from "../../sales/selling-reads";
import { listBranches } from "../../staff/branches/branches";
import { useLoad } from "../settings/use-load";
import { AssistantView } from "./assistant-view";

export default function AssistantScreen() {
  const { t } = useTranslation();
  const { handle, tenantId, deviceId } = useShop();
  const { client, state } = useSession();
  const staffUid = state.staff?.uid;
  const rights = useStaffRights();
  const load = useCallback(async () => {
    const db = handle.driver;
    const viewer = { staffUid: staffUid ?? null, deviceId, now: () => new Date(), newUid: () => newUlid() };
    const country = readShopFacts(browserStores().local, tenantId)?.country ?? null;
    const [settings, branches] = await Promise.all([loadShopSettings(db, tenantId, country), listBranches(db, tenantId)]);
    if (!settings) return null;
    const reports = createReportsController({ db, tenantId, tax: settings.tax, currency: settings.currency, rights, viewer });
    return {
      currency: settings.currency,
      controller: createAssistantController({
        db,
        tenantId,
        branchUid: branches.find((branch) => branch.deviceUids.includes(deviceId))?.uid ?? tenantId,
        reports,
        online: () => navigator.onLine,
        askCloud: async (question) => {
          const answer = await client.assistant.ask({ question });
          return { textAr: answer.textAr, textEn: answer.textEn };
        },
      }),
    };
  }, [handle, tenantId, deviceId, rights, client, staffUid]);
  const [loaded] = useLoad(load);

  return (
    <section aria-labelledby="wn-screen-title">
      <h1 id="wn-screen-title">{t("routes.assistant")}</h1>
      {loaded.state === "loading" ? <p role="status">{t("reports.loading")}</p> : null}
      {loaded.state === "failed" ? <p role="alert">{t("reports.failed")}</p> : null}
      {loaded.state === "ready" && loaded.value === null ? <p role="alert">{t("reports.noCountry")}</p> : null}
      {loaded.state === "ready" && loaded.value !== null ? <AssistantView {...loaded.value} /> : null}
    </section>
  );
}
