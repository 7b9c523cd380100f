// The reports' tabs, period and branch, and the chosen tab's figures.
import { useCallback, useState } from "react";
import { useTranslation } from "react-i18next";
import { useTab } from "../../app/routes/use-route";
import { localDate } from "../../common/local-date";
import { logWarning } from "../../common/log";
import { periodOf, periodOfDays, type PeriodKind } from "../../reports/period";
import type { ReportsController, ReportTab } from "../../reports/reports-controller";
import type { BranchRow } from "../../staff/branches/branches";
import { useLoad } from "../settings/use-load";
import { FiguresPanel } from "./figures-panel";
import { DateInput } from "@wendrilo/ui";
import { useDayFormat } from "../../i18n/use-day-format";

const TABS: readonly ReportTab[] = [
  "overview", "profitLoss", "endOfDay", "products", "cashiers", "stock", "debt", "zakat", "taxReturn", "market", "donations", "guard",
];
const KINDS: readonly PeriodKind[] = ["today", "week", "month", "year"];
const ALL = "";

interface ReportsViewProps {
  controller: ReportsController;
  currency: string;
  branches: readonly BranchRow[];
  own: string;
}

export function ReportsView({ controller, currency, branches, own }: ReportsViewProps) {
  const { t, i18n } = useTranslation();
  const dayFormat = useDayFormat();
  const [tab, setTab] = useTab("reports", TABS, "overview");
  const [days, setDays] = useState(() => periodOf("today"));
  const [branch, setBranch] = useState(own);
  // Figures are shown only under the tab, period and branch they were read for, never the last ones while reading.
  const asked = `${tab} ${days.from} ${days.to} ${branch}`;
  const load = useCallback(async () => {
    try {
      return { asked, figures: await controller.load(tab as ReportTab, days, branch === ALL ? null : branch) };
    } catch (error) {
      logWarning("a report could not be read", error);
      return { asked, figures: null };
    }
  }, [controller, tab, days, branch, asked]);
  const [loaded] = useLoad(load);
  const current = loaded.state === "ready" && loaded.value.asked === asked ? loaded.value : null;
  const pickDay = (end: "from" | "to", day: string) => {
    const next = end === "from" ? periodOfDays(day, days.toDay) : periodOfDays(days.fromDay, day);
    if (next) setDays(next);
  };
  const branchName = (row: BranchRow) => (i18n.language === "ar" ? row.nameAr : row.nameEn) || row.code;

  return (
    <>
      <div role="tablist" aria-label={t("reports.tabs")}>
        {TABS.map((name) => (
          <button key={name} type="button" role="tab" className="wn-button" aria-selected={tab === name} onClick={() => setTab(name)}>
            {t(`tabs.${name}`)}
          </button>
        ))}
      </div>
      <fieldset className="wn-report-filters">
        <legend>{t("reports.period")}</legend>
        {KINDS.map((kind) => (
          <button key={kind} type="button" className="wn-button" onClick={() => setDays(periodOf(kind))}>
            {t(`reports.kind.${kind}`)}
          </button>
        ))}
        <label>
          {t("reports.from")}
          <DateInput format={dayFormat} value={days.fromDay} max={localDate()} onChange={(day) => pickDay("from", day)} />
        </label>
        <label>
          {t("reports.to")}
          <DateInput format={dayFormat} value={days.toDay} onChange={(day) => pickDay("to", day)} />
        </label>
        <label>
          {t("reports.branch")}
          <select value={branch} onChange={(e) => setBranch(e.target.value)}>
            <option value={ALL}>{t("reports.allBranches")}</option>
            {branches.map((row) => (
              <option key={row.uid} value={row.uid}>
                {branchName(row)}
              </option>
            ))}
          </select>
        </label>
      </fieldset>
      <div role="tabpanel" aria-label={t(`tabs.${tab}`)} data-tab={tab}>
        {current === null ? <p role="status">{t("reports.loading")}</p> : null}
        {current?.figures === null ? <p role="alert">{t("reports.failed")}</p> : null}
        {current?.figures ? <FiguresPanel loaded={current.figures} currency={currency} /> : null}
      </div>
    </>
  );
}
