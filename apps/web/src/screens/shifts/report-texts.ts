// The shift report's words in the language of the translator given.
import type { TFunction } from "i18next";
import type { ShiftReportTexts } from "../../shifts/shift-report-document";
import { PAYMENT_METHODS, enumText } from "../../i18n/enumerations";

const REPORT_LABELS = [
  "title", "shift", "cashier", "openedAt", "closedAt", "salesCount", "grossSales", "discounts", "refunds", "tax", "netSales",
  "payments", "openingFloat", "cashIn", "cashOut", "expectedCash", "countedCash",
] as const;

export function shiftReportTexts(t: TFunction): ShiftReportTexts {
  return {
    labels: Object.fromEntries(REPORT_LABELS.map((key) => [key, t(`shifts.report.${key}`)])) as ShiftReportTexts["labels"],
    variance: {
      balanced: t("shifts.report.variance.balanced"),
      over: t("shifts.report.variance.over"),
      short: t("shifts.report.variance.short"),
    },
    reason: t("shifts.report.reason"),
    closedBy: t("shifts.report.closedBy"),
    approvedBy: t("shifts.report.approvedBy"),
    approvedAt: t("shifts.report.approvedAt"),
    changedAfterClose: t("shifts.report.changedAfterClose"),
    method: (method) => enumText(t, PAYMENT_METHODS, method),
  };
}
