import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { useTab } from "../../app/routes/use-route";
import { PageHeader, Tabs } from "@wendrilo/ui";
import { useStoreScreen, useLiveController } from "../../app/shop/use-store-screen";
import { useActionRights, useStaffRights } from "../../app/use-staff-rights";
import { createPromotionsController } from "../../promotions/promotions-controller";
import { visibleTabs } from "../../app/routes/visible-tabs";
import { CouponsTab } from "./coupons-tab";
import { LoyaltyTab } from "./loyalty-tab";
import { RulesTab } from "./rules-tab";

// The offers route: rules, coupons (with their own right) and loyalty over one controller.
export default function PromotionsScreen() {
  const { t } = useTranslation();
  const { handle, country, context, guard, notifyLocalChange, revision } = useStoreScreen();
  const rights = useStaffRights();
  const tabs = visibleTabs("promotions", rights);
  const [tab, setTab] = useTab("promotions", tabs, tabs[0] ?? "rules");
  const controller = useMemo(
    () =>
      createPromotionsController({
        db: handle.driver,
        context,
        guard,
        country,
        onLocalChange: notifyLocalChange,
      }),
    [handle, context, guard, country, notifyLocalChange],
  );
  useLiveController(controller, revision);
  const manage = useActionRights().editPromotions;
  return (
    <section aria-labelledby="wn-screen-title">
      <PageHeader title={t("routes.promotions")} />
      <Tabs tabs={tabs.map((id) => ({ id, label: t(`tabs.${id}`) }))} selected={tab} onSelect={(id) => setTab(id as typeof tab)}>
        {tab === "rules" ? <RulesTab controller={controller} db={handle.driver} tenantId={context.tenantId} mayManage={manage} /> : null}
        {tab === "coupons" ? <CouponsTab controller={controller} mayManage={manage} /> : null}
        {tab === "loyalty" ? <LoyaltyTab controller={controller} mayManage={manage} /> : null}
      </Tabs>
    </section>
  );
}
