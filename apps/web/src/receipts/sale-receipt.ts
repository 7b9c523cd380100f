// What a sale receipt says, and where each piece stands on the roll.
import { barcodeFits } from "../sales/printer/printed-width";
import type { PrinterProfile } from "../sales/printer/printer-profile";
import { parseCardReference } from "./card-reference";
import {
  formatBareQuantity,
  formatDate,
  formatHijriDate,
  formatMoney,
  formatMoneyWithCurrency,
  formatPoints,
  formatQuantity,
  timeZoneFor,
  type ReceiptMoney,
} from "./format";
import { directionOf, layoutMeasure, LayoutWriter, type ReceiptLayout } from "./receipt-layout";
import { wrapText } from "./text-fit";

export interface SaleReceiptLabels {
  readonly invoice: string;
  readonly date: string;
  readonly cashier: string;
  readonly customer: string;
  readonly item: string;
  readonly qty: string;
  readonly price: string;
  readonly total: string;
  readonly subtotal: string;
  readonly discount: string;
  readonly tax: string;
  readonly grandTotal: string;
  readonly change: string;
  readonly thanks: string;
  readonly taxNumber?: string | null;
  readonly documentTitle?: string | null;
  readonly simplifiedTaxInvoice?: string | null;
  readonly hijriDate?: string | null;
  readonly donation?: string | null;
  readonly machineAuth?: string | null;
  readonly machineCard?: string | null;
  readonly machineTerminal?: string | null;
  readonly loyaltyEarned?: string | null;
  readonly loyaltyRedeemed?: string | null;
  readonly loyaltyBalance?: string | null;
}

export interface ReceiptLine {
  readonly name: string;
  readonly qty: number;
  readonly unitName: string | null;
  readonly unitPrice: ReceiptMoney;
  readonly discount: ReceiptMoney;
  readonly total: ReceiptMoney;
}

export interface ReceiptPayment {
  readonly label: string;
  readonly amount: ReceiptMoney;
  readonly refNumber?: string | null;
}

export interface ReceiptStore {
  readonly taxNumber?: string | null;
  readonly address?: string | null;
  readonly phone?: string | null;
  readonly country?: string | null;
}

export interface ReceiptBranch {
  readonly name?: string | null;
  readonly address?: string | null;
  readonly phone?: string | null;
  readonly footer?: string | null;
}

export interface SaleReceipt {
  readonly storeName: string;
  readonly store?: ReceiptStore | null;
  readonly branch?: ReceiptBranch | null;
  readonly headerNote?: string | null;
  readonly footerNote?: string | null;
  readonly invoiceNumber: string;
  readonly soldAt: Date | string;
  readonly timeZone?: string | null;
  readonly locale: string;
  readonly cashierName: string | null;
  readonly customerName: string | null;
  readonly lines: readonly ReceiptLine[];
  readonly subtotal: ReceiptMoney;
  readonly discount: ReceiptMoney;
  readonly taxAmount: ReceiptMoney;
  readonly taxRatePercent: number;
  readonly total: ReceiptMoney;
  readonly payments: readonly ReceiptPayment[];
  readonly changeDue: ReceiptMoney;
  readonly donation?: ReceiptMoney | null;
  readonly loyalty?: { readonly earned: number; readonly redeemed: number; readonly balance: number } | null;
  readonly zatcaQrBase64?: string | null;
  readonly printBarcode?: boolean | null;
  readonly labels: SaleReceiptLabels;
}

export const countryOf = (receipt: { readonly store?: { readonly country?: string | null } | null }): string =>
  receipt.store?.country || "EG";

/** The branch's own field when the branch has it at all, even empty; else the store's. */
function branchOrStore(receipt: SaleReceipt, field: "address" | "phone"): string | null | undefined {
  const branch = receipt.branch;
  return branch && field in branch ? branch[field] : receipt.store?.[field];
}

export function documentTitleOf(receipt: SaleReceipt): string | null {
  const { documentTitle, simplifiedTaxInvoice } = receipt.labels;
  if (documentTitle) return documentTitle;
  return countryOf(receipt) === "SA" && simplifiedTaxInvoice ? simplifiedTaxInvoice : null;
}

interface TableWidths {
  readonly name: number;
  readonly qty: number;
  readonly price: number;
  readonly total: number;
}

function tableWidths(out: LayoutWriter, lines: readonly ReceiptLine[]): TableWidths | null {
  if (out.columns < 40) return null;
  const widest = (texts: string[], least: number) => Math.max(least, ...texts.map(out.measure));
  const qty = widest(lines.map((line) => formatBareQuantity(line.qty)), 9);
  const price = widest(lines.map((line) => formatMoney(line.unitPrice)), 8);
  const total = widest(lines.map((line) => formatMoney(line.total)), 10);
  const name = out.columns - qty - price - total;
  return name < 12 ? null : { name, qty, price, total };
}

function itemTable(out: LayoutWriter, receipt: SaleReceipt, widths: TableWidths): void {
  const { labels } = receipt;
  out.cellsRow(
    [
      { text: labels.item, width: widths.name },
      { text: labels.qty, width: widths.qty, align: "center" },
      { text: labels.price, width: widths.price, align: "left" },
      { text: labels.total, width: widths.total, align: "left" },
    ],
    { bold: true },
  );
  out.rule("-");
  for (const line of receipt.lines) {
    const withUnit = formatQuantity(line.qty, line.unitName);
    const qty = out.measure(withUnit) > widths.qty ? formatBareQuantity(line.qty) : withUnit;
    out.cellsRow([
      { text: line.name, width: widths.name },
      { text: qty, width: widths.qty },
      { text: formatMoney(line.unitPrice), width: widths.price },
      { text: formatMoney(line.total), width: widths.total },
    ]);
    lineDiscount(out, receipt, line);
  }
}

function itemLines(out: LayoutWriter, receipt: SaleReceipt): void {
  for (const line of receipt.lines) {
    out.atStart(line.name);
    const times = `${formatQuantity(line.qty, line.unitName)} \u00d7 ${formatMoney(line.unitPrice)}`;
    const total = formatMoney(line.total);
    if (out.measure(times) + out.measure(total) + 1 <= out.columns) {
      out.row(times, total);
    } else {
      for (const wrapped of wrapText(out.measure, times, out.columns)) out.atStart(wrapped);
      out.row("", total);
    }
    lineDiscount(out, receipt, line);
  }
}

function lineDiscount(out: LayoutWriter, receipt: SaleReceipt, line: ReceiptLine): void {
  if (line.discount.amount !== 0) out.row(receipt.labels.discount, formatMoney(line.discount));
}

function grandTotal(out: LayoutWriter, receipt: SaleReceipt): void {
  const label = receipt.labels.grandTotal;
  const value = formatMoneyWithCurrency(receipt.total);
  const half = Math.floor(out.columns / 2);
  if (out.measure(label) + out.measure(value) + 1 <= half) out.row(label, value, { bold: true, scale: 2 }, half);
  else out.row(label, value, { bold: true });
}

function payments(out: LayoutWriter, receipt: SaleReceipt): void {
  const { labels } = receipt;
  for (const payment of receipt.payments) {
    out.row(payment.label, formatMoney(payment.amount));
    const card = parseCardReference(payment.refNumber);
    if (!card) continue;
    if (labels.machineAuth) out.row(labels.machineAuth, card.auth);
    if (labels.machineCard && card.last4) out.row(labels.machineCard, `****${card.last4}`);
    if (labels.machineTerminal) out.row(labels.machineTerminal, card.terminalId);
  }
}

function loyalty(out: LayoutWriter, receipt: SaleReceipt): void {
  const { loyalty: points, labels } = receipt;
  if (!points) return;
  const entries = [
    [labels.loyaltyEarned, points.earned],
    [labels.loyaltyRedeemed, points.redeemed],
    [labels.loyaltyBalance, points.balance],
  ] as const;
  const shown = entries.filter(([label, value]) => label && value !== null && value !== undefined);
  if (shown.length === 0) return;
  out.rule("-");
  for (const [label, value] of shown) out.row(label as string, formatPoints(value));
}

export function layoutSaleReceipt(
  receipt: SaleReceipt,
  profile: PrinterProfile,
  { raster = false }: { raster?: boolean } = {},
): ReceiptLayout {
  const out = new LayoutWriter(profile.columns, directionOf(receipt.locale), layoutMeasure(profile, raster));
  const { labels, store } = receipt;
  const country = countryOf(receipt);
  const zone = timeZoneFor(receipt.timeZone, country);

  out.centred(receipt.storeName, { bold: true, scale: 2 });
  out.centred(receipt.branch?.name, { bold: true });
  out.centred(branchOrStore(receipt, "address"));
  out.centred(branchOrStore(receipt, "phone"));
  if (store?.taxNumber) out.centred(labels.taxNumber ? `${labels.taxNumber}: ${store.taxNumber}` : store.taxNumber);
  out.centred(receipt.headerNote);
  const title = documentTitleOf(receipt);
  if (title) {
    out.rule("-");
    out.centred(title, { bold: true });
  }

  out.rule("-");
  out.row(labels.invoice, receipt.invoiceNumber);
  out.row(labels.date, formatDate(receipt.soldAt, zone));
  if (country === "SA" && labels.hijriDate) {
    const hijri = formatHijriDate(receipt.soldAt, zone);
    if (hijri) out.row(labels.hijriDate, hijri);
  }
  if (receipt.cashierName) out.row(labels.cashier, receipt.cashierName);
  if (receipt.customerName) out.row(labels.customer, receipt.customerName);
  out.rule("=");

  const widths = tableWidths(out, receipt.lines);
  if (widths) itemTable(out, receipt, widths);
  else itemLines(out, receipt);

  out.rule("=");
  out.row(labels.subtotal, formatMoney(receipt.subtotal));
  if (receipt.discount.amount !== 0) out.row(labels.discount, formatMoney(receipt.discount));
  if (receipt.taxAmount.amount !== 0 || receipt.taxRatePercent > 0) {
    out.row(`${labels.tax} ${receipt.taxRatePercent}%`, formatMoney(receipt.taxAmount));
  }
  out.rule("-");
  grandTotal(out, receipt);
  out.rule("-");

  payments(out, receipt);
  if (receipt.changeDue.amount !== 0) out.row(labels.change, formatMoney(receipt.changeDue));
  if (receipt.donation && receipt.donation.amount > 0 && labels.donation) {
    out.row(labels.donation, formatMoney(receipt.donation));
  }
  loyalty(out, receipt);
  out.rule("-");

  if (receipt.zatcaQrBase64) out.push({ kind: "qr", data: receipt.zatcaQrBase64 });
  if (receipt.printBarcode !== false && barcodeFits(receipt.invoiceNumber, profile)) {
    out.push({ kind: "barcode", data: receipt.invoiceNumber });
  }
  out.centred(labels.thanks);
  out.centred(receipt.footerNote);
  out.centred(receipt.branch?.footer);
  out.finish(profile);
  return out.layout();
}
