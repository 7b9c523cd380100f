import { useEffect, useMemo } from "react";
import { useTranslation } from "react-i18next";
import { useTab } from "../../app/routes/use-route";
import { ScreenTabs } from "../../app/shell/screen-tabs";
import { useShop } from "../../app/shop/shop-context";
import { useStaffRights } from "../../app/use-staff-rights";
import { readShopFacts } from "../../cloud/shop-facts";
import { useSession } from "../../cloud/session/session-provider";
import { browserStores } from "../../cloud/storage";
import { newUlid } from "../../common/ulid";
import { createPromotionsController } from "../../promotions/promotions-controller";
import { useNotifyLocalChange, useSyncRevision } from "../../sync/ui/sync-context";
import { visibleTabs } from "../products/product-tabs";
import { CouponsTab } from "./coupons-tab";
import { LoyaltyTab } from "./loyalty-tab";
import { RulesTab } from "./rules-tab";

// The offers route: rules, coupons (with their own right) and loyalty over one controller.
export default function PromotionsScreen() {
  const { t } = useTranslation();
  const { handle, tenantId, deviceId } = useShop();
  const { state: session } = useSession();
  const rights = useStaffRights();
  const notifyLocalChange = useNotifyLocalChange();
  const revision = useSyncRevision();
  const stores = useMemo(() => browserStores(), []);
  const country = readShopFacts(stores.local, tenantId)?.country ?? null;
  const staffUid = session.staff?.uid ?? null;
  const tabs = visibleTabs("promotions", rights);
  const [tab, setTab] = useTab("promotions", tabs, tabs[0] ?? "rules");
  const controller = useMemo(
    () =>
      createPromotionsController({
        db: handle.driver,
        context: { tenantId, deviceId, staffUid, now: () => new Date(), newId: () => newUlid() },
        country,
        onLocalChange: notifyLocalChange,
      }),
    [handle, tenantId, deviceId, staffUid, country, notifyLocalChange],
  );
  useEffect(() => () => controller.dispose(), [controller]);
  useEffect(() => {
    void controller.refresh();
  }, [controller, revision]);
  const manage = rights.managePromotions;
  return (
    <section aria-labelledby="wn-screen-title">
      <h1 id="wn-screen-title">{t("routes.promotions")}</h1>
      <ScreenTabs tabs={tabs} current={tab} onChoose={setTab} />
      <div role="tabpanel" aria-labelledby={`wn-tab-${tab}`}>
        {tab === "rules" ? <RulesTab controller={controller} db={handle.driver} tenantId={tenantId} mayManage={manage} /> : null}
        {tab === "coupons" ? <CouponsTab controller={controller} mayManage={manage} /> : null}
        {tab === "loyalty" ? <LoyaltyTab controller={controller} mayManage={manage} /> : null}
      </div>
    </section>
  );
}
