import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, Card } from "@wendrilo/ui";
import { MoneyText } from "../../i18n/shown-text";
import type { RestaurantController, RestaurantState } from "../../restaurant/restaurant-controller";
import type { TableOrder } from "../../restaurant/rows";
import { CancelDialog } from "./cancel-dialog";
import { DishPicker } from "./dish-picker";
import { OrderLinesTable } from "./order-lines-table";
import { SplitDialog } from "./split-dialog";

// The order being worked on: its dishes and total, dishes to add, and where it goes next.
export function OrderCard({ controller, state, order, table }: { controller: RestaurantController; state: RestaurantState; order: TableOrder; table: string }) {
  const { t } = useTranslation();
  const [dialog, setDialog] = useState<"split" | "cancel" | null>(null);
  const title = t("restaurant.orderOf", { table });
  const busy = state.busy;
  return (
    <Card title={title} className="wn-order" data-order-of={table} actions={
      <p className="wn-order-total" data-figure="order-total">
        {t("restaurant.total")} <MoneyText minor={order.total} />
      </p>
    }>
      <OrderLinesTable order={order} label={title} controller={controller} busy={busy} />
      <Actions className="wn-order-actions">
        <Button variant="primary" large disabled={busy} onClick={() => void controller.sendToKitchen("send")}>
          {t("restaurant.sendToKitchen")}
        </Button>
        <Button large disabled={busy} onClick={() => void controller.sendToTill(table)}>
          {t("restaurant.sendToTill")}
        </Button>
        <Button disabled={busy} onClick={() => void controller.sendToKitchen("reprint")}>
          {t("restaurant.reprint")}
        </Button>
        <Button disabled={busy} onClick={() => void controller.releaseAll()}>
          {t("restaurant.release")}
        </Button>
        <Button disabled={busy || order.lines.length < 2} onClick={() => setDialog("split")}>
          {t("restaurant.splitOpen")}
        </Button>
        <Button variant="danger" disabled={busy} onClick={() => setDialog("cancel")}>
          {t("restaurant.cancelOpen")}
        </Button>
      </Actions>
      <DishPicker controller={controller} />
      {dialog === "split" ? (
        <SplitDialog order={order} tables={state.tables} busy={busy} onSplit={(target, lines) => controller.split(order.uid, target, lines)} onClose={() => setDialog(null)} />
      ) : null}
      {dialog === "cancel" ? <CancelDialog table={table} busy={busy} onCancel={controller.cancel} onClose={() => setDialog(null)} /> : null}
    </Card>
  );
}
