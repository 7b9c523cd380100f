// How the shop compares with similar shops, from the cloud; without the internet, a line saying so.
import { Notice } from "@wendrilo/ui";
import type { Benchmarks } from "../../reports/reports-controller";
import { Table, useReportFormats } from "./figure-parts";

// Metrics counted in the shop's minor units; the rest are plain numbers.
const AMOUNTS = new Set(["average_basket"]);

export function MarketPanel({ figures, currency }: { figures: Benchmarks | null; currency: string }) {
  const { t, amount, count } = useReportFormats(currency);
  if (figures === null) return <Notice>{t("reports.marketOffline")}</Notice>;
  const value = (key: string, n: number | null) => (n === null ? "—" : AMOUNTS.has(key) ? amount(n) : count(n));
  return (
    <Table
      caption={t("reports.marketPeriod", { period: t(`reports.marketPeriods.${figures.period}`, { defaultValue: figures.period }) })}
      empty={t("reports.nothing")}
      columns={[t("reports.metric"), t("reports.yourShop"), t("reports.peers")]}
      rows={figures.metrics.map((m) => [t(`reports.metrics.${m.key}`, { defaultValue: m.key }), value(m.key, m.shop), value(m.key, m.peers)])}
    />
  );
}
