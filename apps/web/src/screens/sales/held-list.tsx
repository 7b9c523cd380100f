import type { RefObject } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, DataTable, ModalDialog } from "@wendrilo/ui";
import type { SellingSession } from "../../sales/use-cart";
import { MoneyText } from "../../i18n/shown-text";

// Carts put aside: resume one into an empty sale, or delete it.
export function HeldList<S>({ session, onClose, returnFocus }: { session: SellingSession<S>; onClose: () => void; returnFocus: RefObject<HTMLElement | null> }) {
  const { t } = useTranslation();
  const { controller, heldOrders } = session;
  const first = heldOrders[0]?.id ?? null;
  return (
    <ModalDialog title={t("sales.held")} titleId="wn-held-title" onClose={onClose} returnFocus={returnFocus}>
      <div className="wn-held">
        <DataTable
          label={t("sales.held")}
          columns={[
            { key: "customer", header: t("sales.heldCustomer"), cell: (order) => <bdi>{order.customerName ?? `#${heldOrders.indexOf(order) + 1}`}</bdi> },
            { key: "total", header: t("sales.heldTotal"), cell: (order) => <MoneyText minor={order.total.amount} />, align: "end" },
          ]}
          rows={heldOrders}
          rowKey={(order) => order.id}
          rowData={(order) => ({ "data-held": order.id })}
          emptyText={t("sales.heldNone")}
          rowActions={{
            header: t("sales.resume"),
            cell: (order) => (
              <Actions>
                <Button
                  variant="primary"
                  autoFocus={order.id === first}
                  onClick={() => void controller.resumeHeld(order.id).then((outcome) => outcome === "resumed" && onClose())}
                >
                  {t("sales.resume")}
                </Button>
                <Button variant="danger" onClick={() => void controller.dropHeld(order.id)}>
                  {t("sales.drop")}
                </Button>
              </Actions>
            ),
          }}
        />
      </div>
      <Actions>
        <Button onClick={onClose} autoFocus={first === null}>
          {t("payment.cancel")}
        </Button>
      </Actions>
    </ModalDialog>
  );
}
