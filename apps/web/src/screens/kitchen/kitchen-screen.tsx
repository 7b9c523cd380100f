import { useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { Button, Notice, PageHeader, SelectField } from "@wendrilo/ui";
import { navigate } from "../../app/routes/navigate";
import { KitchenBoard } from "../restaurant/kitchen-board";
import { RestaurantMessageLine } from "../restaurant/restaurant-message";
import { useRestaurantController } from "../restaurant/use-restaurant-controller";
import type { RestaurantController } from "../../restaurant/restaurant-controller";
import "./kitchen-screen.css";
import { useKitchenStation } from "./use-kitchen-station";

// The kitchen's wall screen, without the shell: dishes sent, large, with ready and served.
export default function KitchenScreen() {
  const { t } = useTranslation();
  const setup = useRestaurantController();
  if (setup === "unknown") return <Notice tone="error">{t("restaurant.unavailable")}</Notice>;
  if (setup === "failed") return <Notice tone="error">{t("restaurant.loadFailed")}</Notice>;
  if (setup === "loading") return <Notice>{t("app.loading")}</Notice>;
  return <KitchenWall controller={setup.controller} />;
}

function KitchenWall({ controller }: { controller: RestaurantController }) {
  const { t } = useTranslation();
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const station = useKitchenStation(state.orders);
  return (
    <section className="wn-kitchen-screen" aria-labelledby="wn-screen-title">
      <PageHeader
        title={t("routes.kitchen")}
        actions={
          <>
            {station.stations.length > 0 && (
              <SelectField
                label={t("restaurant.station")}
                value={station.chosen ?? ""}
                onChange={(value) => station.choose(value === "" ? null : value)}
              >
                <option value="">{t("restaurant.allStations")}</option>
                {station.stations.map((known) => (
                  <option key={known.uid} value={known.uid}>
                    {known.name}
                  </option>
                ))}
              </SelectField>
            )}
            {/* The wall screen has no shell around it: this is its one way out. */}
            <Button large onClick={() => navigate("home")}>
              {t("app.backHome")}
            </Button>
          </>
        }
      />
      <RestaurantMessageLine message={state.message} />
      {state.status === "failed" && <Notice tone="error">{t("restaurant.loadFailed")}</Notice>}
      {state.status === "loading" && <Notice>{t("app.loading")}</Notice>}
      {state.status === "ready" && <KitchenBoard controller={controller} state={state} shows={station.shows} large />}
    </section>
  );
}
