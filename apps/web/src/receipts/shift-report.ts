// The shift report printed when a shift closes: sales, tenders and the drawer count.
import type { PrinterProfile } from "../sales/printer/printer-profile";
import { formatCount, formatDate, formatMoney, formatMoneyWithCurrency, timeZoneFor, type ReceiptMoney } from "./format";
import { directionOf, layoutMeasure, LayoutWriter, type ReceiptLayout } from "./receipt-layout";
import { wrapText } from "./text-fit";

export interface ShiftReportLabels {
  readonly title: string;
  readonly shift: string;
  readonly cashier: string;
  readonly openedAt: string;
  readonly closedAt: string;
  readonly salesCount: string;
  readonly grossSales: string;
  readonly discounts: string;
  readonly refunds: string;
  readonly tax: string;
  readonly netSales: string;
  readonly payments: string;
  readonly openingFloat: string;
  readonly cashIn: string;
  readonly cashOut: string;
  readonly expectedCash: string;
  readonly countedCash: string;
  readonly variance: string;
  readonly signature?: string | null;
}

export interface ShiftReport {
  readonly storeName: string;
  readonly store?: { readonly address?: string | null; readonly taxNumber?: string | null; readonly country?: string | null } | null;
  readonly timeZone?: string | null;
  readonly locale: string;
  readonly shiftNumber: string;
  readonly cashierName: string | null;
  readonly openedAt: Date | string;
  readonly closedAt: Date | string;
  readonly salesCount: number;
  readonly grossSales: ReceiptMoney;
  readonly discounts: ReceiptMoney;
  readonly refunds: ReceiptMoney;
  readonly taxAmount: ReceiptMoney;
  readonly netSales: ReceiptMoney;
  readonly paymentTotals: readonly { readonly label: string; readonly count: number; readonly amount: ReceiptMoney }[];
  readonly openingFloat: ReceiptMoney;
  readonly cashIn: ReceiptMoney;
  readonly cashOut: ReceiptMoney;
  readonly expectedCash: ReceiptMoney;
  readonly countedCash: ReceiptMoney;
  readonly cashVariance: ReceiptMoney;
  readonly closeNotes?: readonly { readonly label: string; readonly value: string }[] | null;
  readonly footerNote?: string | null;
  readonly labels: ShiftReportLabels;
}

/** Close notes worth printing: those with something written. */
export const filledNotes = (report: ShiftReport) => (report.closeNotes ?? []).filter((note) => note.value.trim() !== "");

export function layoutShiftReport(
  report: ShiftReport,
  profile: PrinterProfile,
  { raster = false }: { raster?: boolean } = {},
): ReceiptLayout {
  const out = new LayoutWriter(profile.columns, directionOf(report.locale), layoutMeasure(profile, raster));
  const { labels } = report;
  const zone = timeZoneFor(report.timeZone, report.store?.country);
  const money = (label: string, value: ReceiptMoney) => out.row(label, formatMoney(value));

  out.centred(report.storeName, { bold: true, scale: 2 });
  out.centred(report.store?.address);
  out.centred(report.store?.taxNumber);
  out.rule("-");
  out.centred(labels.title, { bold: true });
  out.rule("-");
  out.row(labels.shift, report.shiftNumber);
  if (report.cashierName) out.row(labels.cashier, report.cashierName);
  out.row(labels.openedAt, formatDate(report.openedAt, zone));
  out.row(labels.closedAt, formatDate(report.closedAt, zone));
  out.rule("=");
  out.row(labels.salesCount, formatCount(report.salesCount));
  money(labels.grossSales, report.grossSales);
  money(labels.discounts, report.discounts);
  money(labels.refunds, report.refunds);
  money(labels.tax, report.taxAmount);
  out.row(labels.netSales, formatMoney(report.netSales), { bold: true });
  if (report.paymentTotals.length > 0) {
    out.rule("-");
    out.centred(labels.payments, { bold: true });
    for (const entry of report.paymentTotals) {
      out.row(`${entry.label} (${formatCount(entry.count)})`, formatMoney(entry.amount));
    }
  }
  out.rule("=");
  money(labels.openingFloat, report.openingFloat);
  money(labels.cashIn, report.cashIn);
  money(labels.cashOut, report.cashOut);
  money(labels.expectedCash, report.expectedCash);
  money(labels.countedCash, report.countedCash);
  out.rule("-");
  out.row(labels.variance, formatMoneyWithCurrency(report.cashVariance), { bold: true });
  out.rule("-");
  const notes = filledNotes(report);
  for (const note of notes) {
    for (const line of wrapText(out.measure, `${note.label}: ${note.value}`, out.columns)) out.atStart(line);
  }
  if (notes.length > 0) out.rule("-");
  if (labels.signature) {
    out.push({ kind: "feed", lines: 1 });
    out.atStart(labels.signature);
    out.atStart("_".repeat(Math.floor(out.columns / 2)));
  }
  out.centred(report.footerNote);
  out.finish(profile);
  return out.layout();
}
