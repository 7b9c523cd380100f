import { useTranslation } from "react-i18next";
import { Badge, DataTable, Notice } from "@wendrilo/ui";
import { tableCountText } from "../../app/list-more-texts";
import { MoneyText } from "../../i18n/shown-text";
import type { RestaurantController, RestaurantState } from "../../restaurant/restaurant-controller";
import type { TableOrder } from "../../restaurant/rows";
import { OrderCard } from "./order-card";
import { orderState, STATE_TONE } from "./table-state";

// The open orders beside the one being worked on.
export function OrderPanel({ controller, state }: { controller: RestaurantController; state: RestaurantState }) {
  const { t, i18n } = useTranslation();
  const order = state.orders.find((o) => o.uid === state.selected) ?? null;
  const tableName = (uid: string) => state.tables.find((table) => table.uid === uid)?.name ?? "";

  return (
    <section aria-label={t("restaurant.tabs.orders")} className="wn-order-panel">
      <div className="wn-order-list">
        <DataTable<TableOrder>
          label={t("restaurant.openOrders")}
          rows={state.orders}
          rowKey={(o) => o.uid}
          rowData={(o) => ({ "data-order-row": tableName(o.tableUid), ...(o.uid === state.selected ? { "data-selected": "true" } : {}) })}
          emptyText={t("restaurant.noOrders")}
          countText={tableCountText(t, i18n.language)}
          onRowClick={(o) => controller.select(o.uid)}
          columns={[
            { key: "table", header: t("restaurant.table"), cell: (o) => <bdi>{tableName(o.tableUid)}</bdi> },
            {
              key: "state",
              header: t("restaurant.stateHeader"),
              cell: (o) => <Badge tone={STATE_TONE[orderState(o.status)]}>{t(`restaurant.state.${orderState(o.status)}`)}</Badge>,
            },
            { key: "total", header: t("restaurant.amount"), align: "end", cell: (o) => <MoneyText minor={o.total} /> },
          ]}
        />
      </div>
      {order ? (
        <OrderCard key={order.uid} controller={controller} state={state} order={order} table={tableName(order.tableUid)} />
      ) : (
        <Notice>{t("restaurant.pickOrder")}</Notice>
      )}
    </section>
  );
}
