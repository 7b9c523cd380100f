import { useTranslation } from "react-i18next";
import type { OrderLine } from "../../restaurant/order-lines";
import type { RestaurantController, RestaurantState } from "../../restaurant/restaurant-controller";

// What was sent to the kitchen, order by order, with a ready button on every dish and served for the order.
export function KitchenBoard({
  controller,
  state,
  large = false,
  shows = () => true,
}: {
  controller: RestaurantController;
  state: RestaurantState;
  large?: boolean;
  /** The dishes of this screen's station; every dish by default. */
  shows?: (line: OrderLine) => boolean;
}) {
  const { t } = useTranslation();
  const tableName = (uid: string) => state.tables.find((table) => table.uid === uid)?.name ?? "";
  const orders = state.orders
    .map((order) => ({ order, lines: order.lines.filter((line) => line.kitchenSentAt !== undefined && line.kitchenServedAt === undefined && shows(line)) }))
    .filter(({ lines }) => lines.length > 0);
  return (
    <section aria-label={t("restaurant.tabs.kitchen")} className={large ? "wn-kitchen-board wn-kitchen-large" : "wn-kitchen-board"} style={large ? { fontSize: "1.6rem" } : undefined}>
      {orders.length === 0 && <p role="status">{t("restaurant.kitchenEmpty")}</p>}
      {orders.map(({ order, lines }) => (
        <article key={order.uid} aria-label={t("restaurant.orderOf", { table: tableName(order.tableUid) })}>
          <h2>{t("restaurant.orderOf", { table: tableName(order.tableUid) })}</h2>
          <ul>
            {lines.map((line) => (
              <li key={line.id}>
                <span>
                  {line.kitchenSentQty ?? line.qty} × {line.productName}
                  {line.modifiers.length > 0 && ` (${line.modifiers.map((m) => m.nameAr).join(" + ")})`}
                  {line.notes && ` — ${line.notes}`}
                </span>
                <button
                  type="button"
                  aria-pressed={line.kitchenReadyAt !== undefined}
                  disabled={state.busy}
                  onClick={() => void controller.setReady(order.uid, [line.id], line.kitchenReadyAt === undefined)}
                >
                  {line.kitchenReadyAt !== undefined ? t("restaurant.ready") : t("restaurant.markReady")}
                </button>
              </li>
            ))}
          </ul>
          <button type="button" disabled={state.busy} onClick={() => void controller.served(order.uid)}>
            {t("restaurant.served")}
          </button>
        </article>
      ))}
    </section>
  );
}
