// The overview's sales summary, the end-of-day close that repeats it for one day, the expenses by category, and the donations.
import type { DonationFigures, EndOfDayFigures } from "../../reports/day-figures";
import type { OverviewFigures } from "../../reports/sales-figures";
import { Figures, Table, useReportFormats } from "./figure-parts";
import { formatDate, formatTime } from "../../i18n/moment-format";

export function SalesSummary({ figures: f, currency }: { figures: OverviewFigures; currency: string }) {
  const { t, amount, count, method } = useReportFormats(currency);
  return (
    <>
      <Figures
        rows={[
          [t("reports.sales"), amount(f.sales)],
          [t("reports.invoiceCount"), count(f.invoiceCount)],
          [t("reports.averageSale"), amount(f.averageSale)],
          [t("reports.returns"), amount(f.returns)],
          [t("reports.netSales"), amount(f.netSales)],
        ]}
      />
      <h2>{t("reports.payments")}</h2>
      {f.payments.length === 0 ? <p>{t("reports.nothing")}</p> : <Figures rows={f.payments.map((p) => [method(p.method), amount(p.amount)])} />}
    </>
  );
}

export function EndOfDayPanel({ figures: f, currency }: { figures: EndOfDayFigures; currency: string }) {
  const { t, amount, language } = useReportFormats(currency);
  const time = (at: string | null) => formatTime(at, language) || "—";
  const cash = (minor: number | null) => (minor === null ? "—" : amount(minor));
  return (
    <>
      <h2>{t("reports.dayOf", { day: formatDate(f.day, language) })}</h2>
      <SalesSummary figures={f.sales} currency={currency} />
      <ExpensesByCategory expenses={f.expenses} currency={currency} />
      <Figures rows={[[t("reports.expensesTotal"), amount(f.expensesTotal)]]} />
      {f.shifts.length === 0 ? (
        <p>{t("reports.noShifts")}</p>
      ) : (
        <Table
          caption={t("reports.shifts")}
          columns={[t("reports.staffMember"), t("reports.opened"), t("reports.closed"), t("reports.expectedCash"), t("reports.countedCash"), t("reports.variance")]}
          rows={f.shifts.map((s) => [
            s.staffName || t("reports.unknownStaff"),
            time(s.openedAt),
            time(s.closedAt),
            cash(s.expectedCash),
            cash(s.closingCash),
            cash(s.variance),
          ])}
        />
      )}
      <Figures rows={[[t("reports.variancesTotal"), amount(f.variancesTotal)]]} />
    </>
  );
}

/** The expenses under their heading, one figure per category. */
export function ExpensesByCategory({ expenses, currency }: { expenses: EndOfDayFigures["expenses"]; currency: string }) {
  const { t, amount } = useReportFormats(currency);
  return (
    <>
      <h2>{t("reports.expenses")}</h2>
      {expenses.length === 0 ? (
        <p>{t("reports.nothing")}</p>
      ) : (
        <Figures rows={expenses.map((e) => [e.category === "" ? t("reports.uncategorised") : e.category, amount(e.amount)])} />
      )}
    </>
  );
}

export function DonationsPanel({ figures: f, currency }: { figures: DonationFigures; currency: string }) {
  const { t, amount, count, method } = useReportFormats(currency);
  if (f.lines.length === 0) return <p>{t("reports.nothing")}</p>;
  return (
    <>
      <Table
        caption={t("reports.donationsBy")}
        columns={[t("reports.partner"), t("reports.method"), t("reports.vouchers"), t("reports.amount")]}
        rows={f.lines.map((l) => [l.partner || t("reports.unnamedPartner"), method(l.method), count(l.count), amount(l.amount)])}
      />
      <Figures rows={[[t("reports.donationsTotal"), amount(f.total)]]} />
    </>
  );
}
