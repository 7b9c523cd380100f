import { useTranslation } from "react-i18next";
import { Button, Card, Notice } from "@wendrilo/ui";
import { formatNumber } from "../../i18n/number-format";
import "./kitchen-board.css";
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
  const { t, i18n } = useTranslation();
  const tableName = (uid: string) => state.tables.find((table) => table.uid === uid)?.name ?? "";
  const orders = state.orders
    .map((order) => ({ order, lines: order.lines.filter((line) => line.kitchenSentAt !== undefined && line.kitchenServedAt === undefined && shows(line)) }))
    .filter(({ lines }) => lines.length > 0);
  return (
    <section aria-label={t("restaurant.tabs.kitchen")} className={large ? "wn-kitchen-board wn-kitchen-large" : "wn-kitchen-board"}>
      {orders.length === 0 && <Notice>{t("restaurant.kitchenEmpty")}</Notice>}
      {orders.map(({ order, lines }) => (
        <Card
          key={order.uid}
          title={t("restaurant.orderOf", { table: tableName(order.tableUid) })}
          actions={
            <Button large={large} disabled={state.busy} onClick={() => void controller.served(order.uid)}>
              {t("restaurant.served")}
            </Button>
          }
        >
          <ul className="wn-kitchen-lines">
            {lines.map((line) => (
              <li key={line.id} data-ready={line.kitchenReadyAt !== undefined || undefined}>
                <span>
                  <bdi>{formatNumber(line.kitchenSentQty ?? line.qty, i18n.language)}</bdi> × {line.productName}
                  {line.modifiers.length > 0 && ` (${line.modifiers.map((m) => m.nameAr).join(" + ")})`}
                  {line.notes && ` — ${line.notes}`}
                </span>
                <Button
                  large={large}
                  variant={line.kitchenReadyAt !== undefined ? "primary" : "secondary"}
                  aria-pressed={line.kitchenReadyAt !== undefined}
                  disabled={state.busy}
                  onClick={() => void controller.setReady(order.uid, [line.id], line.kitchenReadyAt === undefined)}
                >
                  {line.kitchenReadyAt !== undefined ? t("restaurant.ready") : t("restaurant.markReady")}
                </Button>
              </li>
            ))}
          </ul>
        </Card>
      ))}
    </section>
  );
}
