// The shift report as a browser prints it.
import { countryTimeZone, formatCount, formatDate, formatMoney, formatMoneyWithCurrency, type ReceiptMoney } from "./format";
import { directionOf } from "./receipt-layout";
import { documentHtml, escapeHtml, rowHtml } from "./receipt-html";
import { filledNotes, type ShiftReport } from "./shift-report";

export function shiftReportHtml(report: ShiftReport, paperWidthMm: number): string {
  const { labels } = report;
  const money = (label: string, value: ReceiptMoney, emphasis = false) => rowHtml({ label, value: formatMoney(value), emphasis });
  // Times print only when the zone is known: a browser's own zone may not be the shop's.
  const zone = report.timeZone || countryTimeZone(report.store?.country);
  const parts: string[] = [`<h1>${escapeHtml(report.storeName)}</h1>`];
  for (const line of [report.store?.address, report.store?.taxNumber]) {
    const text = line?.trim();
    if (text) parts.push(`<div class="ident">${escapeHtml(text)}</div>`);
  }
  parts.push(`<hr><h2 class="heading">${escapeHtml(labels.title)}</h2><hr>`);
  parts.push(rowHtml({ label: labels.shift, value: report.shiftNumber }));
  if (report.cashierName) parts.push(rowHtml({ label: labels.cashier, value: report.cashierName }));
  if (zone) {
    parts.push(rowHtml({ label: labels.openedAt, value: formatDate(report.openedAt, zone) }));
    parts.push(rowHtml({ label: labels.closedAt, value: formatDate(report.closedAt, zone) }));
  }
  parts.push(`<hr class="solid">`);
  parts.push(rowHtml({ label: labels.salesCount, value: formatCount(report.salesCount) }));
  parts.push(money(labels.grossSales, report.grossSales), money(labels.discounts, report.discounts));
  parts.push(money(labels.refunds, report.refunds), money(labels.tax, report.taxAmount), money(labels.netSales, report.netSales, true));
  if (report.paymentTotals.length > 0) {
    parts.push(`<hr><h3>${escapeHtml(labels.payments)}</h3>`);
    for (const entry of report.paymentTotals) parts.push(money(`${entry.label} (${formatCount(entry.count)})`, entry.amount));
  }
  parts.push(`<hr class="solid">`);
  parts.push(money(labels.openingFloat, report.openingFloat), money(labels.cashIn, report.cashIn), money(labels.cashOut, report.cashOut));
  parts.push(money(labels.expectedCash, report.expectedCash), money(labels.countedCash, report.countedCash));
  parts.push(`<hr>`, rowHtml({ label: labels.variance, value: formatMoneyWithCurrency(report.cashVariance), emphasis: true }), `<hr>`);
  for (const note of filledNotes(report)) {
    parts.push(`<div><b>${escapeHtml(note.label)}:</b> ${escapeHtml(note.value)}</div><hr>`);
  }
  if (labels.signature) parts.push(`<div>${escapeHtml(labels.signature)}</div><div class="signature"></div>`);
  if (report.footerNote) parts.push(`<footer>${escapeHtml(report.footerNote)}</footer>`);
  return documentHtml({
    language: report.locale,
    direction: directionOf(report.locale),
    title: `${labels.title} ${report.shiftNumber}`,
    kind: "shift-report",
    paperWidthMm,
    body: parts.join(""),
  });
}
