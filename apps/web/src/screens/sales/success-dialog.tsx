import { useTranslation } from "react-i18next";
import type { Money } from "../../common/money";
import { MoneyText } from "./money-text";

// After the sale: the change to hand over, and the next sale one key away.
export function SuccessDialog({ invoiceNumber, changeDue, onNewSale }: { invoiceNumber: string; changeDue: Money; onNewSale: () => void }) {
  const { t, i18n } = useTranslation();
  return (
    <div className="wn-dialog-backdrop">
      <section className="wn-dialog" role="dialog" aria-modal="true" aria-labelledby="wn-success-title">
        <h2 id="wn-success-title">{t("success.title")}</h2>
        <p>
          {t("success.invoice")}: <bdi dir="ltr">{invoiceNumber}</bdi>
        </p>
        <p className="wn-change" data-figure="change">
          {t("success.change")}: <MoneyText value={changeDue} language={i18n.language} />
        </p>
        <button type="button" className="wn-button wn-primary" autoFocus onClick={onNewSale} onKeyDown={(e) => e.key === "Escape" && onNewSale()}>
          {t("success.newSale")}
        </button>
      </section>
    </div>
  );
}
