// A figure of the period day by day: bars beside the totals, with the same numbers as a table for those
// who read them rather than look.
import { BarChart } from "@wendrilo/ui";
import { language as languageOf, normaliseLanguage } from "../../i18n/languages";
import { writeDay } from "../../i18n/day-format";
import { formatNumber } from "../../i18n/number-format";
import type { DayFigure } from "../../reports/daily-figures";
import { Table, useReportFormats } from "./figure-parts";

export function DayChart({ days, figure, currency }: { days: readonly DayFigure[] | null; figure: string; currency: string }) {
  const { t, amount, language, currencyName, day: written } = useReportFormats(currency);
  if (days === null || days.length === 0) return null;
  const [high, low] = days.reduce(
    ([most, least], d) => [d.value > most.value ? d : most, d.value < least.value ? d : least],
    [days[0]!, days[0]!],
  );
  const summary = t("reports.chartSummary", {
    figure,
    from: written(days[0]!.day),
    to: written(days[days.length - 1]!.day),
    high: amount(high.value),
    highDay: written(high.day),
    low: amount(low.value),
    lowDay: written(low.day),
  });
  const caption = t("reports.byDay", { figure, currency: currencyName });
  return (
    <div>
      <BarChart
        caption={caption}
        summary={summary}
        direction={languageOf(normaliseLanguage(language)).dir}
        formatValue={(minor) => formatNumber(minor / 100, language, { notation: "compact", maximumFractionDigits: 1 })}
        points={days.map((d) => ({ key: d.day, label: writeDay(d.day, language, false), value: d.value }))}
      />
      <details>
        <summary>{t("reports.dayTable")}</summary>
        <Table caption={caption} columns={[t("reports.day"), figure]} rows={days.map((d) => [written(d.day), amount(d.value)])} />
      </details>
    </div>
  );
}
