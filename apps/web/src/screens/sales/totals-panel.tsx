import { useTranslation } from "react-i18next";
import type { PlanResult } from "../../sales/promotions";
import { MoneyText } from "../../i18n/shown-text";

export function TotalsPanel({ plan }: { plan: PlanResult }) {
  const { t } = useTranslation();
  const { totals } = plan;
  const row = (label: string, value: typeof totals.grandTotal, figure?: string) => (
    <div className="wn-total-row" data-figure={figure}>
      <dt>{label}</dt>
      <dd>
        <MoneyText minor={value.amount} />
      </dd>
    </div>
  );
  return (
    <dl className="wn-totals">
      {row(t("sales.subtotal"), totals.subtotal)}
      {totals.discountTotal.amount !== 0 ? row(t("sales.discount"), totals.discountTotal) : null}
      {row(t("sales.tax"), totals.taxAmount)}
      {row(t("sales.total"), totals.grandTotal, "total")}
    </dl>
  );
}
