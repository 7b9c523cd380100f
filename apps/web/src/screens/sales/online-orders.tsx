import { useEffect, useState, type RefObject } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Badge, Button, DataTable, ModalDialog } from "@wendrilo/ui";
import { FailureLine } from "../../app/failure-line";
import { ApiHttpError, ApiNetworkError } from "../../cloud/errors";
import { logWarning } from "../../common/log";
import { formatNumber } from "../../i18n/number-format";
import type { Notice } from "../../sales/notice";
import { isSellable, type OnlineOrder } from "../../sales/online-order";
import type { SellingSession } from "../../sales/use-cart";
import { MoneyText } from "../../i18n/shown-text";

type Inbox = { status: "loading" } | { status: "failed"; text: string } | { status: "ready"; orders: OnlineOrder[] };

// The storefront's orders that can still be sold here, asked of the cloud when the dialog opens; picking one
// makes it the sale.
export function OnlineOrders<S>({
  session,
  loadInbox,
  onClose,
  returnFocus,
}: {
  session: SellingSession<S>;
  loadInbox: () => Promise<readonly OnlineOrder[]>;
  onClose: () => void;
  returnFocus: RefObject<HTMLElement | null>;
}) {
  const { t, i18n } = useTranslation();
  const [inbox, setInbox] = useState<Inbox>({ status: "loading" });
  const [refusal, setRefusal] = useState<Notice | null>(null);

  useEffect(() => {
    let live = true;
    loadInbox().then(
      (orders) => live && setInbox({ status: "ready", orders: orders.filter(isSellable) }),
      (error: unknown) => {
        if (!(error instanceof ApiNetworkError)) logWarning("could not read the online orders", error);
        const text =
          error instanceof ApiNetworkError
            ? t("online.unreachable")
            : ((error instanceof ApiHttpError ? error.sentence(i18n.language) : null) ?? t("online.loadFailed"));
        if (live) setInbox({ status: "failed", text });
      },
    );
    return () => {
      live = false;
    };
  }, [loadInbox, t, i18n.language]);

  const take = (order: OnlineOrder) => {
    setRefusal(null);
    void session.controller.takeOnlineOrder(order).then((outcome) => (outcome.status === "taken" ? onClose() : setRefusal(outcome.notice)));
  };
  const orders = inbox.status === "ready" ? inbox.orders : [];

  return (
    <ModalDialog title={t("online.title")} titleId="wn-online-title" onClose={onClose} returnFocus={returnFocus}>
      {inbox.status === "loading" ? <p role="status">{t("app.loading")}</p> : null}
      {inbox.status === "failed" ? <FailureLine text={inbox.text} /> : null}
      {inbox.status === "ready" ? (
        <DataTable
          label={t("online.title")}
          columns={[
            { key: "customer", header: t("online.customer"), cell: (order) => <bdi>{order.customerName || t("online.noName")}</bdi> },
            { key: "items", header: t("online.itemsHeader"), cell: (order) => formatNumber(order.items.length, i18n.language), align: "end" },
            { key: "total", header: t("online.total"), cell: (order) => <MoneyText minor={order.total} />, align: "end" },
            {
              key: "payment",
              header: t("online.payment"),
              cell: (order) => <Badge tone={order.paid === true ? "success" : "warning"}>{order.paid === true ? t("online.paid") : t("online.unpaid")}</Badge>,
            },
          ]}
          rows={orders}
          rowKey={(order) => order.uid}
          rowData={(order) => ({ "data-order": order.uid })}
          emptyText={t("online.none")}
          rowActions={{
            header: t("online.sell"),
            cell: (order) => (
              <Button variant="primary" name="take-order" autoFocus={order.uid === orders[0]?.uid} onClick={() => take(order)}>
                {t("online.sell")}
              </Button>
            ),
          }}
        />
      ) : null}
      <FailureLine text={refusal ? t(refusal.key, refusal.values) : null} />
      <Actions>
        <Button onClick={onClose} autoFocus={orders.length === 0}>
          {t("payment.cancel")}
        </Button>
      </Actions>
    </ModalDialog>
  );
}
