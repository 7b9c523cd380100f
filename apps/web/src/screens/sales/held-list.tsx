import type { RefObject } from "react";
import { useTranslation } from "react-i18next";
import { ModalDialog } from "@wendrilo/ui";
import type { SellingSession } from "../../sales/use-cart";
import { MoneyText } from "./money-text";

// Carts put aside: resume one into an empty sale, or delete it.
export function HeldList<S>({ session, onClose, returnFocus }: { session: SellingSession<S>; onClose: () => void; returnFocus: RefObject<HTMLElement | null> }) {
  const { t, i18n } = useTranslation();
  const { controller, heldOrders } = session;
  return (
    <ModalDialog title={t("sales.held")} titleId="wn-held-title" onClose={onClose} returnFocus={returnFocus}>
      <ul className="wn-held">
        {heldOrders.map((order, index) => (
          <li key={order.id}>
            <bdi>{order.customerName ?? `#${index + 1}`}</bdi> <MoneyText value={order.total} language={i18n.language} />
            <button
              type="button"
              className="wn-button"
              autoFocus={index === 0}
              onClick={() => void controller.resumeHeld(order.id).then((outcome) => outcome === "resumed" && onClose())}
            >
              {t("sales.resume")}
            </button>
            <button type="button" className="wn-button" onClick={() => void controller.dropHeld(order.id)}>
              {t("sales.drop")}
            </button>
          </li>
        ))}
      </ul>
      <button type="button" className="wn-button" onClick={onClose} autoFocus={heldOrders.length === 0}>
        {t("payment.cancel")}
      </button>
    </ModalDialog>
  );
}
