import { useTranslation } from "react-i18next";
import { Badge, Button, DataTable } from "@wendrilo/ui";
import { tableCountText } from "../../app/list-more-texts";
import { MoneyText } from "../../i18n/shown-text";
import { formatQuantity } from "../../i18n/number-format";
import type { OrderLine } from "../../restaurant/order-lines";
import type { RestaurantController } from "../../restaurant/restaurant-controller";
import type { TableOrder } from "../../restaurant/rows";
import { modifierNames } from "./modifier-names";
import { QuantityCell } from "./quantity-cell";

// The order's dishes: what was asked for with it, how many (changed in place), the amount, and how far each has got.
export function OrderLinesTable({ order, label, controller, busy }: { order: TableOrder; label: string; controller: RestaurantController; busy: boolean }) {
  const { t, i18n } = useTranslation();
  return (
    <DataTable<OrderLine>
      label={label}
      rows={order.lines}
      rowKey={(line) => line.id}
      rowData={(line) => ({ "data-line": line.id })}
      emptyText={t("restaurant.noDishes")}
      countText={tableCountText(t, i18n.language)}
      columns={[
        {
          key: "dish",
          header: t("restaurant.dish"),
          cell: (line) => (
            <>
              <bdi data-dish="">{line.productName}</bdi>
              {line.modifiers.length > 0 ? <span className="wn-line-extra">{modifierNames(line.modifiers, i18n.language)}</span> : null}
              {line.notes ? <span className="wn-line-extra">{line.notes}</span> : null}
            </>
          ),
        },
        {
          key: "qty",
          header: t("restaurant.qty"),
          align: "end",
          cell: (line) => (
            <QuantityCell
              label={t("restaurant.qtyOf", { dish: line.productName })}
              qty={line.qty}
              disabled={busy}
              onChange={(qty) => void controller.setQuantity(line.id, qty)}
            />
          ),
        },
        { key: "amount", header: t("restaurant.amount"), align: "end", cell: (line) => <MoneyText minor={line.amount} /> },
        {
          key: "marks",
          header: t("restaurant.marks"),
          cell: (line) => (
            <span className="wn-line-marks">
              {line.kitchenReadyAt !== undefined ? (
                <Badge tone="success">{t("restaurant.ready")}</Badge>
              ) : line.kitchenSentAt !== undefined ? (
                <Badge tone="info">{t("restaurant.sent")}</Badge>
              ) : null}
              {line.atRegisterQty > 0 ? <Badge tone="warning">{t("restaurant.atTill", { qty: formatQuantity(line.atRegisterQty, i18n.language) })}</Badge> : null}
            </span>
          ),
        },
      ]}
      rowActions={{
        header: t("restaurant.remove"),
        cell: (line) => (
          <Button variant="quiet" disabled={busy} onClick={() => void controller.removeLine(line.id)} aria-label={t("restaurant.removeOf", { dish: line.productName })}>
            {t("restaurant.remove")}
          </Button>
        ),
      }}
    />
  );
}
