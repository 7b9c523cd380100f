import { useTranslation } from "react-i18next";
import { Button, Card, Notice } from "@wendrilo/ui";
import { QuantityText, TimeText } from "../../i18n/shown-text";
import "./kitchen-board.css";
import type { OrderLine } from "../../restaurant/order-lines";
import type { RestaurantController, RestaurantState } from "../../restaurant/restaurant-controller";
import { modifierNames } from "./modifier-names";

/** The first time any of the lines went to the kitchen: how long the table has waited. */
const firstSent = (lines: readonly OrderLine[]): string | undefined =>
  lines.map((line) => line.kitchenSentAt!).sort()[0];

// What was sent to the kitchen, a ticket per order, with a ready button on every dish and served for the order.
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
          className="wn-ticket"
          data-ticket={tableName(order.tableUid)}
          title={<bdi>{tableName(order.tableUid)}</bdi>}
          actions={
            <Button large disabled={state.busy} onClick={() => void controller.served(order.uid)}>
              {t("restaurant.served")}
            </Button>
          }
        >
          <p className="wn-ticket-meta">
            <TimeText at={firstSent(lines)} />
            {order.waiter ? <> · <bdi>{order.waiter}</bdi></> : null}
          </p>
          <ul className="wn-kitchen-lines">
            {lines.map((line) => (
              <li key={line.id} data-ready={line.kitchenReadyAt !== undefined || undefined}>
                <span className="wn-kitchen-dish">
                  <span className="wn-kitchen-qty">
                    <QuantityText value={line.kitchenSentQty ?? line.qty} /> ×
                  </span>{" "}
                  <bdi>{line.productName}</bdi>
                  {line.modifiers.length > 0 ? (
                    <>
                      {" "}
                      (<bdi>{modifierNames(line.modifiers, i18n.language)}</bdi>)
                    </>
                  ) : null}
                  {line.notes ? <span className="wn-kitchen-note">{line.notes}</span> : null}
                </span>
                <Button
                  large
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
