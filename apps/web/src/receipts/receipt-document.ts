// What a browser-printed receipt shows, built from the same sale receipt the roll printer gets.
import { parseCardReference } from "./card-reference";
import { formatBareQuantity, formatMoney, timeZoneFor, toDate, type ReceiptMoney } from "./format";
import { directionOf } from "./receipt-layout";
import { countryOf, type SaleReceipt } from "./sale-receipt";
import type { TextDirection } from "../sales/printer/reorder";

export interface DocumentRow {
  readonly label: string;
  readonly value?: string | null;
  readonly emphasis?: boolean;
}

export interface DocumentLine {
  readonly name: string;
  readonly note: string | null;
  readonly qty: string;
  readonly unitPrice: string;
  readonly total: string;
}

export interface ReceiptDocument {
  readonly language: string;
  readonly direction: TextDirection;
  readonly documentTitle: string;
  readonly storeName: string;
  readonly heading?: string | null;
  readonly storeLines: readonly string[];
  readonly header?: string | null;
  readonly copyNotice?: string | null;
  readonly stamp?: { readonly label: string; readonly lines: readonly string[] } | null;
  readonly meta: readonly DocumentRow[];
  readonly columns: readonly [string, string, string, string];
  readonly lines: readonly DocumentLine[];
  readonly totals: readonly DocumentRow[];
  readonly payments: readonly DocumentRow[];
  readonly history?: { readonly title: string; readonly rows: readonly DocumentRow[] } | null;
  readonly zatcaQrBase64: string | null;
  readonly footer: string;
}

/** The amount as the locale writes its currency, with the currency's own decimals and plain spaces. */
export function localeMoney(value: ReceiptMoney, locale: string): string {
  try {
    const format = new Intl.NumberFormat(locale, { style: "currency", currency: value.currency });
    return format.format(value.amount / 100).replace(/[\u00a0\u202f]/g, " ");
  } catch {
    return `${formatMoney(value)} ${value.currency}`;
  }
}

function localeDateTime(value: Date | string, locale: string, timeZone: string): string {
  const date = toDate(value);
  try {
    return date.toLocaleString(locale, { timeZone });
  } catch {
    return date.toLocaleString(locale);
  }
}

function paymentRows(receipt: SaleReceipt): DocumentRow[] {
  const { labels } = receipt;
  const rows: DocumentRow[] = [];
  for (const payment of receipt.payments) {
    rows.push({ label: payment.label, value: formatMoney(payment.amount) });
    const card = parseCardReference(payment.refNumber);
    if (!card) continue;
    if (labels.machineAuth) rows.push({ label: labels.machineAuth, value: card.auth });
    if (labels.machineCard && card.last4) rows.push({ label: labels.machineCard, value: `****${card.last4}` });
    if (labels.machineTerminal) rows.push({ label: labels.machineTerminal, value: card.terminalId });
  }
  rows.push({ label: labels.change, value: formatMoney(receipt.changeDue) });
  if (receipt.donation && receipt.donation.amount > 0 && labels.donation) {
    rows.push({ label: labels.donation, value: formatMoney(receipt.donation) });
  }
  return rows;
}

export function receiptDocument(receipt: SaleReceipt, direction?: TextDirection): ReceiptDocument {
  const { labels, store } = receipt;
  const taxNumber = store?.taxNumber ? (labels.taxNumber ? `${labels.taxNumber}: ${store.taxNumber}` : store.taxNumber) : "";
  const zone = timeZoneFor(receipt.timeZone, countryOf(receipt));
  const meta: DocumentRow[] = [
    { label: labels.invoice, value: receipt.invoiceNumber },
    { label: labels.date, value: localeDateTime(receipt.soldAt, receipt.locale, zone) },
  ];
  if (receipt.cashierName) meta.push({ label: labels.cashier, value: receipt.cashierName });
  if (receipt.customerName) meta.push({ label: labels.customer, value: receipt.customerName });
  return {
    language: receipt.locale,
    direction: direction ?? directionOf(receipt.locale),
    documentTitle: receipt.invoiceNumber,
    storeName: receipt.storeName,
    heading: labels.documentTitle || labels.simplifiedTaxInvoice || null,
    storeLines: [store?.address ?? "", store?.phone ?? "", taxNumber].filter((line) => line !== ""),
    header: receipt.headerNote ?? null,
    meta,
    columns: [labels.item, labels.qty, labels.price, labels.total],
    lines: receipt.lines.map((line) => ({
      name: line.name,
      note: line.unitName || null,
      qty: formatBareQuantity(line.qty),
      unitPrice: formatMoney(line.unitPrice),
      total: formatMoney(line.total),
    })),
    totals: [
      { label: labels.subtotal, value: formatMoney(receipt.subtotal) },
      { label: labels.discount, value: formatMoney(receipt.discount) },
      { label: `${labels.tax} ${receipt.taxRatePercent}%`, value: formatMoney(receipt.taxAmount) },
      { label: labels.grandTotal, value: localeMoney(receipt.total, receipt.locale), emphasis: true },
    ],
    payments: paymentRows(receipt),
    zatcaQrBase64: receipt.zatcaQrBase64 ?? null,
    footer: [labels.thanks, receipt.footerNote ?? ""]
      .map((text) => text.trim())
      .filter((text) => text !== "")
      .join("\n"),
  };
}
