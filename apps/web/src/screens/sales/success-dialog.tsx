import type { RefObject } from "react";
import { useTranslation } from "react-i18next";
import { Button, ModalDialog } from "@wendrilo/ui";
import type { Money } from "../../common/money";
import { MoneyText } from "../../i18n/shown-text";

// After the sale: the change to hand over, largest of all, and the next sale one key away (Enter or Escape).
export function SuccessDialog({
  invoiceNumber,
  changeDue,
  onNewSale,
  returnFocus,
}: {
  invoiceNumber: string;
  changeDue: Money;
  onNewSale: () => void;
  returnFocus: RefObject<HTMLElement | null>;
}) {
  const { t } = useTranslation();
  return (
    <ModalDialog title={t("success.title")} titleId="wn-success-title" className="wn-success" onClose={onNewSale} returnFocus={returnFocus}>
      <p className="wn-invoice-number">
        {t("success.invoice")}: <bdi dir="ltr">{invoiceNumber}</bdi>
      </p>
      <p className="wn-change" data-figure="change">
        <span>{t("success.change")}</span> <MoneyText minor={changeDue.amount} />
      </p>
      <Button variant="primary" large autoFocus onClick={onNewSale}>
        {t("success.newSale")}
      </Button>
    </ModalDialog>
  );
}
