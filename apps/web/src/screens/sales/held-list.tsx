import { useTranslation } from "react-i18next";
import type { SellingSession } from "../../sales/use-cart";
import { MoneyText } from "./money-text";

// Carts put aside: resume one into an empty sale, or delete it.
export function HeldList<S>({ session, onClose }: { session: SellingSession<S>; onClose: () => void }) {
  const { t, i18n } = useTranslation();
  const { controller, heldOrders } = session;
  return (
    <div className="wn-dialog-backdrop">
      <section className="wn-dialog" role="dialog" aria-modal="true" aria-labelledby="wn-held-title" onKeyDown={(e) => e.key === "Escape" && onClose()}>
        <h2 id="wn-held-title">{t("sales.held")}</h2>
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
      </section>
    </div>
  );
}
