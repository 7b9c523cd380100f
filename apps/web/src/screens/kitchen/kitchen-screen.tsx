import { useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { navigate } from "../../app/routes/navigate";
import { KitchenBoard } from "../restaurant/kitchen-board";
import { RestaurantMessageLine } from "../restaurant/restaurant-message";
import { useRestaurantController } from "../restaurant/use-restaurant-controller";
import type { RestaurantController } from "../../restaurant/restaurant-controller";
import { useKitchenStation } from "./use-kitchen-station";

// The kitchen's wall screen, without the shell: dishes sent, large, with ready and served.
export default function KitchenScreen() {
  const { t } = useTranslation();
  const setup = useRestaurantController();
  if (setup === "unknown") return <p role="alert">{t("restaurant.unavailable")}</p>;
  if (setup === "failed") return <p role="alert">{t("restaurant.loadFailed")}</p>;
  if (setup === "loading") return <p role="status">{t("app.loading")}</p>;
  return <KitchenWall controller={setup.controller} />;
}

function KitchenWall({ controller }: { controller: RestaurantController }) {
  const { t } = useTranslation();
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const station = useKitchenStation(state.orders);
  return (
    <div className="wn-kitchen-screen">
      {/* The wall screen has no shell around it: this is its one way out. */}
      <button type="button" className="wn-button wn-kitchen-back" onClick={() => navigate("home")}>
        {t("app.backHome")}
      </button>
      <h1>{t("routes.kitchen")}</h1>
      {station.stations.length > 0 && (
        <label>
          {t("restaurant.station")}{" "}
          <select value={station.chosen ?? ""} onChange={(e) => station.choose(e.target.value === "" ? null : e.target.value)}>
            <option value="">{t("restaurant.allStations")}</option>
            {station.stations.map((known) => (
              <option key={known.uid} value={known.uid}>
                {known.name}
              </option>
            ))}
          </select>
        </label>
      )}
      <RestaurantMessageLine message={state.message} />
      <KitchenBoard controller={controller} state={state} shows={station.shows} large />
    </div>
  );
}
