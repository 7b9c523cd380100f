// The printable shift report of a closed shift: its figures with the shop's and the screen's words.
import type { ShiftReport, ShiftReportLabels } from "../receipts/shift-report";
import type { VarianceStatus } from "./close-policy";
import type { ShiftReportFigures } from "./shift-report-figures";

export interface ShiftReportTexts {
  /** Every label but the variance, which names its status. */
  readonly labels: Omit<ShiftReportLabels, "variance">;
  readonly variance: Readonly<Record<VarianceStatus, string>>;
  readonly reason: string;
  readonly closedBy: string;
  readonly approvedBy: string;
  readonly approvedAt: string;
  /** Said at the foot when documents of the shift arrived after it closed. */
  readonly changedAfterClose: string;
  readonly method: (method: string) => string;
}

export interface ShiftReportPresentation {
  readonly storeName: string;
  readonly storeSettings: ReadonlyMap<string, string>;
  readonly country: string | null;
  readonly locale: string;
  /** Staff names by uid; an unknown uid prints as itself. */
  readonly staffNames: ReadonlyMap<string, string>;
  readonly texts: ShiftReportTexts;
}

export function shiftReportDocument(figures: ShiftReportFigures, presentation: ShiftReportPresentation): ShiftReport {
  const { texts, staffNames } = presentation;
  const money = (amount: number) => ({ amount, currency: figures.currency });
  const nameOf = (uid: string | null) => (uid === null ? "" : (staffNames.get(uid) ?? uid));
  const setting = (key: string) => presentation.storeSettings.get(key)?.trim() || null;
  const { shift } = figures;
  return {
    storeName: presentation.storeName,
    store: { address: setting("store.address"), taxNumber: setting("store.tax_number"), country: presentation.country },
    locale: presentation.locale,
    shiftNumber: figures.shiftNumber,
    cashierName: nameOf(shift.staffUid) || null,
    openedAt: shift.openedAt,
    closedAt: shift.closedAt ?? shift.openedAt,
    salesCount: figures.salesCount,
    grossSales: money(figures.grossSales),
    discounts: money(figures.discounts),
    refunds: money(figures.refunds),
    taxAmount: money(figures.tax),
    netSales: money(figures.netSales),
    paymentTotals: figures.payments.map((p) => ({ label: texts.method(p.method), count: p.count, amount: money(p.amount) })),
    openingFloat: money(figures.openingFloat),
    cashIn: money(figures.cashIn),
    cashOut: money(figures.cashOut),
    expectedCash: money(figures.expected),
    countedCash: money(figures.counted),
    cashVariance: money(figures.variance.amount),
    closeNotes: [
      { label: texts.reason, value: shift.varianceNote ?? "" },
      { label: texts.closedBy, value: nameOf(shift.closedByStaffUid) },
      { label: texts.approvedBy, value: nameOf(shift.approvedByStaffUid) },
      { label: texts.approvedAt, value: shift.approvedAt ?? "" },
    ],
    footerNote: figures.changedAfterClose ? texts.changedAfterClose : null,
    labels: { ...texts.labels, variance: texts.variance[figures.variance.status] },
  };
}
