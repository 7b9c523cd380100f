import { useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { Notice, PageHeader, Tabs } from "@wendrilo/ui";
import { useActionRights } from "../../app/use-staff-rights";
import { useTab } from "../../app/routes/use-route";
import type { RestaurantController } from "../../restaurant/restaurant-controller";
import { FloorPlan } from "./floor-plan";
import { KitchenBoard } from "./kitchen-board";
import { OrderPanel } from "./order-panel";
import "./restaurant.css";
import { RestaurantMessageLine } from "./restaurant-message";
import { useRestaurantController } from "./use-restaurant-controller";

const TABS = ["floor", "orders", "kitchen"] as const;

// The restaurant route: the floor, the open orders and what the kitchen has.
export default function RestaurantScreen() {
  const { t } = useTranslation();
  const setup = useRestaurantController();
  // Order work is open to any signed-in staff member; changing tables takes the tables right.
  const mayEdit = useActionRights().editTables;
  if (setup === "unknown") return <Notice tone="error">{t("restaurant.unavailable")}</Notice>;
  if (setup === "failed") return <Notice tone="error">{t("restaurant.loadFailed")}</Notice>;
  if (setup === "loading") return <Notice>{t("app.loading")}</Notice>;
  return <RestaurantView controller={setup.controller} mayEdit={mayEdit} />;
}

export function RestaurantView({ controller, mayEdit }: { controller: RestaurantController; mayEdit: boolean }) {
  const { t } = useTranslation();
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const [tab, setTab] = useTab("restaurant", TABS, "floor");
  if (state.status === "failed") return <Notice tone="error">{t("restaurant.loadFailed")}</Notice>;
  return (
    <section className="wn-restaurant" aria-labelledby="wn-screen-title">
      <PageHeader title={t("routes.restaurant")} />
      <Tabs tabs={TABS.map((name) => ({ id: name, label: t(`restaurant.tabs.${name}`) }))} selected={tab} onSelect={setTab}>
        <RestaurantMessageLine message={state.message} />
        {/* Until the first read, an empty floor would say there are no tables. */}
        {state.status === "loading" && <Notice>{t("app.loading")}</Notice>}
        {state.status === "ready" && tab === "floor" && <FloorPlan controller={controller} state={state} mayEdit={mayEdit} onOpened={() => setTab("orders")} />}
        {state.status === "ready" && tab === "orders" && <OrderPanel controller={controller} state={state} />}
        {state.status === "ready" && tab === "kitchen" && <KitchenBoard controller={controller} state={state} />}
      </Tabs>
    </section>
  );
}
