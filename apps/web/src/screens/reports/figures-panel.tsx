// One report tab's figures as labelled amounts, in the shop's currency and the language's number locale.
import type { TabFigures } from "../../reports/reports-controller";
import { Figures, Table, useReportFormats } from "./figure-parts";
import { DonationsPanel, EndOfDayPanel, ExpensesByCategory, SalesSummary } from "./day-panels";
import { DebtPanel, StockPanel } from "./holdings-panels";
import { DayChart } from "./day-chart";
import { MarketPanel } from "./market-panel";
import { ZakatPanel } from "./zakat-panel";
import { GUARD_KIND_NAMES, enumText } from "../../i18n/enumerations";

export function FiguresPanel({ loaded, currency }: { loaded: TabFigures; currency: string }) {
  const { t, amount, count, method, day } = useReportFormats(currency);

  switch (loaded.kind) {
    case "denied":
      return <p role="alert">{t(`denied.${loaded.missing}`)}</p>;
    case "endOfDay":
      return <EndOfDayPanel figures={loaded.figures} currency={currency} />;
    case "stock":
      return <StockPanel figures={loaded.figures} currency={currency} />;
    case "debt":
      return <DebtPanel figures={loaded.figures} currency={currency} />;
    case "zakat":
      // A new worksheet starts its typed cash afresh.
      return <ZakatPanel key={JSON.stringify(loaded.figures)} sheet={loaded.figures} currency={currency} />;
    case "donations":
      return <DonationsPanel figures={loaded.figures} currency={currency} />;
    case "market":
      return <MarketPanel figures={loaded.figures} currency={currency} />;
    case "overview":
      return (
        <div className="wn-with-chart">
          <div>
            <SalesSummary figures={loaded.figures} currency={currency} />
          </div>
          <DayChart days={loaded.days} figure={t("reports.netSales")} currency={currency} />
        </div>
      );
    case "products": {
      const f = loaded.figures;
      const showProfit = f.products.every((p) => p.profit !== null);
      const columns = [t("reports.product"), t("reports.qty"), t("reports.revenue"), ...(showProfit ? [t("reports.profit")] : [])];
      const cells = (list: typeof f.products) =>
        list.map((p) => [
          p.name,
          count(p.qty),
          amount(p.revenue),
          ...(p.profit === null ? [] : [amount(p.profit)]),
        ]);
      if (f.products.length === 0) return <p>{t("reports.nothing")}</p>;
      return (
        <>
          <Table caption={t("reports.best")} columns={columns} rows={cells(f.best)} />
          <Table caption={t("reports.slowest")} columns={columns} rows={cells(f.slowest)} />
          <Table caption={t("reports.allProducts")} columns={columns} rows={cells(f.products)} />
        </>
      );
    }
    case "cashiers": {
      const staff = loaded.figures;
      if (staff.length === 0) return <p>{t("reports.nothing")}</p>;
      return (
        <Table
          caption={t("tabs.cashiers")}
          columns={[t("reports.staffMember"), t("reports.sales"), t("reports.invoiceCount"), t("reports.returns"), t("reports.discounts"), t("reports.guardMoments")]}
          rows={staff.map((s) => [
            s.name || t("reports.unknownStaff"),
            amount(s.sales),
            count(s.invoiceCount),
            amount(s.returns),
            amount(s.discounts),
            count(s.guardMoments),
          ])}
        />
      );
    }
    case "guard": {
      if (loaded.figures.length === 0) return <p>{t("reports.guardQuiet", { week: day(loaded.week) })}</p>;
      return (
        <Table
          caption={t("reports.guardWeek", { week: day(loaded.week) })}
          columns={[t("reports.staffMember"), t("reports.guardKind"), t("reports.guardCount")]}
          rows={loaded.figures.map((g) => [
            g.name || t("reports.unknownStaff"),
            enumText(t, GUARD_KIND_NAMES, g.kind),
            count(g.count),
          ])}
        />
      );
    }
    case "taxReturn": {
      const f = loaded.figures;
      return (
        <>
          <Figures
            rows={[
              [t("reports.taxRate"), `${count(f.ratePercent)} %`],
              [t("reports.salesBase"), amount(f.salesBase)],
              [t("reports.salesVat"), amount(f.salesVat)],
              [t("reports.returnsBase"), amount(f.returnsBase)],
              [t("reports.returnsVat"), amount(f.returnsVat)],
              [t("reports.outputVat"), amount(f.outputVat)],
            ]}
          />
          <p>{t("reports.inputVatNote")}</p>
        </>
      );
    }
    case "profitLoss": {
      const f = loaded.figures;
      return (
        <div className="wn-with-chart">
          <div>
            <Figures
              rows={[
                [t("reports.revenue"), amount(f.revenue)],
                [t("reports.cost"), amount(f.cost)],
                [t("reports.grossProfit"), amount(f.grossProfit)],
              ]}
            />
            <ExpensesByCategory expenses={f.expenses} currency={currency} />
            <Figures
              rows={[
                [t("reports.expensesTotal"), amount(f.expensesTotal)],
                [t("reports.netProfit"), amount(f.netProfit)],
              ]}
            />
          </div>
          <DayChart days={loaded.days} figure={t("reports.netProfit")} currency={currency} />
        </div>
      );
    }
  }
}
