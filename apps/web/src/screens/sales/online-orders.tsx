import { useEffect, useState, type RefObject } from "react";
import { useTranslation } from "react-i18next";
import { ModalDialog } from "@wendrilo/ui";
import { FailureLine } from "../../app/failure-line";
import { ApiHttpError, ApiNetworkError } from "../../cloud/errors";
import { logWarning } from "../../common/log";
import { money } from "../../common/money";
import type { Notice } from "../../sales/notice";
import { isSellable, type OnlineOrder } from "../../sales/online-order";
import type { SellingSession } from "../../sales/use-cart";
import { MoneyText } from "./money-text";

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
      {inbox.status === "ready" && orders.length === 0 ? <p>{t("online.none")}</p> : null}
      <ul className="wn-held">
        {orders.map((order, index) => (
          <li key={order.uid} data-order={order.uid}>
            <bdi>{order.customerName || t("online.noName")}</bdi> — {t("online.items", { count: order.items.length })} —{" "}
            <MoneyText value={money(order.total, session.cart.currency)} language={i18n.language} /> —{" "}
            {order.paid === true ? t("online.paid") : t("online.unpaid")}
            <button type="button" className="wn-button" name="take-order" autoFocus={index === 0} onClick={() => take(order)}>
              {t("online.sell")}
            </button>
          </li>
        ))}
      </ul>
      <FailureLine text={refusal ? t(refusal.key, refusal.values) : null} />
      <button type="button" className="wn-button" onClick={onClose} autoFocus={orders.length === 0}>
        {t("payment.cancel")}
      </button>
    </ModalDialog>
  );
}
