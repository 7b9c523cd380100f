// One report tab's figures as labelled amounts, in the shop's currency and the language's number locale.
import { useTranslation } from "react-i18next";
import { formatMinor, formatNumber } from "../../i18n/number-format";
import type { TabFigures } from "../../reports/reports-controller";

type Figure = readonly [label: string, value: string];

function Figures({ rows }: { rows: readonly Figure[] }) {
  return (
    <dl className="wn-figures">
      {rows.map(([label, value]) => (
        <div key={label} className="wn-figure">
          <dt>{label}</dt>
          <dd>
            <bdi dir="ltr">{value}</bdi>
          </dd>
        </div>
      ))}
    </dl>
  );
}

// A list of rows under named columns, each cell written as text.
function Table({ caption, columns, rows }: { caption: string; columns: readonly string[]; rows: readonly (readonly string[])[] }) {
  return (
    <table className="wn-table">
      <caption>{caption}</caption>
      <thead>
        <tr>
          {columns.map((column) => (
            <th key={column} scope="col">
              {column}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {rows.map((cells, n) => (
          <tr key={n}>
            {cells.map((cell, c) => (
              <td key={c}>{c === 0 ? cell : <bdi dir="ltr">{cell}</bdi>}</td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function FiguresPanel({ loaded, currency }: { loaded: TabFigures; currency: string }) {
  const { t, i18n } = useTranslation();
  const amount = (minor: number) => `${formatMinor(minor, i18n.language)} ${t(`reports.currency.${currency}`, { defaultValue: currency })}`;
  const method = (name: string) => t(`payment.methods.${name}`, { defaultValue: name });
  const category = (name: string) => (name === "" ? t("reports.uncategorised") : name);

  switch (loaded.kind) {
    case "denied":
      return <p role="alert">{t(`denied.${loaded.missing}`)}</p>;
    case "notBuilt":
      return <p role="status">{t("reports.notBuilt")}</p>;
    case "overview": {
      const f = loaded.figures;
      return (
        <>
          <Figures
            rows={[
              [t("reports.sales"), amount(f.sales)],
              [t("reports.invoiceCount"), formatNumber(f.invoiceCount, i18n.language)],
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
    case "products": {
      const f = loaded.figures;
      const showProfit = f.products.every((p) => p.profit !== null);
      const columns = [t("reports.product"), t("reports.qty"), t("reports.revenue"), ...(showProfit ? [t("reports.profit")] : [])];
      const cells = (list: typeof f.products) =>
        list.map((p) => [
          p.name,
          formatNumber(p.qty, i18n.language, { maximumFractionDigits: 3 }),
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
            formatNumber(s.invoiceCount, i18n.language),
            amount(s.returns),
            amount(s.discounts),
            formatNumber(s.guardMoments, i18n.language),
          ])}
        />
      );
    }
    case "guard": {
      if (loaded.figures.length === 0) return <p>{t("reports.guardQuiet", { week: loaded.week })}</p>;
      return (
        <Table
          caption={t("reports.guardWeek", { week: loaded.week })}
          columns={[t("reports.staffMember"), t("reports.guardKind"), t("reports.guardCount")]}
          rows={loaded.figures.map((g) => [
            g.name || t("reports.unknownStaff"),
            t(`reports.guardKinds.${g.kind}`, { defaultValue: g.kind }),
            formatNumber(g.count, i18n.language),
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
              [t("reports.taxRate"), `${formatNumber(f.ratePercent, i18n.language)} %`],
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
        <>
          <Figures
            rows={[
              [t("reports.revenue"), amount(f.revenue)],
              [t("reports.cost"), amount(f.cost)],
              [t("reports.grossProfit"), amount(f.grossProfit)],
            ]}
          />
          <h2>{t("reports.expenses")}</h2>
          {f.expenses.length === 0 ? <p>{t("reports.nothing")}</p> : <Figures rows={f.expenses.map((e) => [category(e.category), amount(e.amount)])} />}
          <Figures
            rows={[
              [t("reports.expensesTotal"), amount(f.expensesTotal)],
              [t("reports.netProfit"), amount(f.netProfit)],
            ]}
          />
        </>
      );
    }
  }
}
