// The stock tab (on hand at cost, below minimum, expiring batches) and the debts owed both ways.
import type { DebtFigures, StockFigures } from "../../reports/holdings-figures";
import { Figures, Table, useReportFormats } from "./figure-parts";

export function StockPanel({ figures: f, currency }: { figures: StockFigures; currency: string }) {
  const { t, amount, count, name, day } = useReportFormats(currency);
  return (
    <>
      <Figures rows={[[t("reports.stockTotal"), amount(f.total)]]} />
      {f.products.length === 0 ? (
        <p>{t("reports.noStock")}</p>
      ) : (
        <Table
          caption={t("reports.onHand")}
          columns={[t("reports.product"), t("reports.qty"), t("reports.atCost")]}
          rows={f.products.map((p) => [name(p), count(p.qty), amount(p.value)])}
        />
      )}
      {f.belowMinimum.length === 0 ? (
        <p>{t("reports.noneBelow")}</p>
      ) : (
        <Table
          caption={t("reports.belowMinimum")}
          columns={[t("reports.product"), t("reports.qty"), t("reports.minimum")]}
          rows={f.belowMinimum.map((p) => [name(p), count(p.qty), count(p.minimum)])}
        />
      )}
      {f.expiring.length === 0 ? (
        <p>{t("reports.noneExpiring")}</p>
      ) : (
        <Table
          caption={t("reports.expiring")}
          columns={[t("reports.product"), t("reports.batch"), t("reports.expires"), t("reports.qty")]}
          rows={f.expiring.map((b) => [name(b), b.batchNumber, day(b.expiryDate), count(b.qty)])}
        />
      )}
    </>
  );
}

export function DebtPanel({ figures: f, currency }: { figures: DebtFigures; currency: string }) {
  const { t, amount } = useReportFormats(currency);
  const list = (caption: string, rows: DebtFigures["customers"]) =>
    rows.length === 0 ? (
      <p>{t("reports.noDebts", { whose: caption })}</p>
    ) : (
      <Table caption={caption} columns={[t("reports.party"), t("reports.amount")]} rows={rows.map((r) => [r.name, amount(r.amount)])} />
    );
  return (
    <>
      <Figures
        rows={[
          [t("reports.customersOwe"), amount(f.customersTotal)],
          [t("reports.shopOwes"), amount(f.suppliersTotal)],
        ]}
      />
      {list(t("reports.customersOwe"), f.customers)}
      {list(t("reports.shopOwes"), f.suppliers)}
    </>
  );
}
