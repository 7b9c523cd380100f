// One of the till's own answers in words, with a link to the report it comes from.
import { useTranslation } from "react-i18next";
import { navigate } from "../../app/routes/navigate";
import type { TillAnswer } from "../../assistant/assistant-controller";
import { formatDate, formatDateTime } from "../../i18n/moment-format";
import { formatMinor, formatNumber } from "../../i18n/number-format";
import type { ReportTab } from "../../reports/reports-controller";

export function AnswerText({ answer, tab, currency }: { answer: TillAnswer; tab: ReportTab | null; currency: string }) {
  const { t, i18n } = useTranslation();
  const lang = i18n.language;
  const amount = (minor: number) => `${formatMinor(minor, lang)} ${t(`reports.currency.${currency}`, { defaultValue: currency })}`;
  const count = (n: number) => formatNumber(n, lang, { maximumFractionDigits: 3 });
  const when = (window: string) => t(`assistant.window.${window}`);
  const name = (p: { nameAr: string; nameEn: string }) => (lang === "ar" ? p.nameAr : p.nameEn || p.nameAr);

  const lines: string[] = (() => {
    switch (answer.form) {
      case "sales":
        return [t("assistant.sales", { when: when(answer.window), amount: amount(answer.sales), count: count(answer.invoiceCount) })];
      case "expenses":
        return [t("assistant.expenses", { when: when(answer.window), amount: amount(answer.total) })];
      case "profit":
        return [t("assistant.profit", { when: when(answer.window), amount: amount(answer.netProfit) })];
      case "best":
        return answer.products.length === 0
          ? [t("assistant.noneSold", { when: when(answer.window) })]
          : [t("assistant.best", { when: when(answer.window) }), ...answer.products.map((p) => `${p.name}: ${count(p.qty)}`)];
      case "stock":
        return answer.products.length === 0
          ? [t("assistant.noProduct", { product: answer.product })]
          : answer.products.map((p) => t("assistant.stock", { name: name(p), qty: count(p.qty) }));
      case "belowMinimum":
        return answer.products.length === 0
          ? [t("assistant.noneBelow")]
          : [t("assistant.below"), ...answer.products.map((p) => t("assistant.belowLine", { name: name(p), qty: count(p.qty), min: count(p.minimum) }))];
      case "expiring":
        return answer.batches.length === 0
          ? [t("assistant.noneExpiring")]
          : [
              t("assistant.expiring"),
              ...answer.batches.map((b) => t("assistant.expiringLine", { name: name(b), batch: b.batchNumber, qty: count(b.qty), date: formatDate(b.expiryDate, lang) })),
            ];
      case "invoice":
        return answer.invoice === null
          ? [t("assistant.noInvoice", { number: answer.number })]
          : [
              t(answer.invoice.status === "voided" ? "assistant.invoiceVoided" : "assistant.invoice", {
                number: answer.invoice.number,
                amount: amount(answer.invoice.total),
                at: formatDateTime(answer.invoice.soldAt, lang),
              }),
            ];
      case "denied":
        return [t(`denied.${answer.missing}`)];
      case "unknown":
        return [t("assistant.unknown"), ...(t("assistant.forms", { returnObjects: true }) as string[])];
    }
  })();

  return (
    <div>
      {lines.map((line, n) => (
        <p key={n}>{line}</p>
      ))}
      {tab ? (
        <button type="button" className="wn-link" onClick={() => navigate("reports", tab)}>
          {t("assistant.openReport", { report: t(`tabs.${tab}`) })}
        </button>
      ) : answer.form === "invoice" && answer.invoice ? (
        <button type="button" className="wn-link" onClick={() => navigate("invoices")}>
          {t("assistant.openInvoices")}
        </button>
      ) : null}
    </div>
  );
}
