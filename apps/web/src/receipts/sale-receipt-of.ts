// The receipt of a posted sale, in the printed language, with the shop's receipt settings.
import type { SaleRecord } from "../sales/posting/post-sale";
import { lineFigures } from "../sales/totals";
import type { ReceiptSettings } from "./receipt-settings";
import type { SaleReceipt, SaleReceiptLabels } from "./sale-receipt";
import type { PrintableSale } from "./till-printing";

export interface SaleReceiptContext {
  readonly storeName: string;
  /** The shop's store_settings by key: phone, address and tax number are taken from them. */
  readonly storeSettings: ReadonlyMap<string, string>;
  readonly receiptSettings: ReceiptSettings;
  readonly country: string;
  readonly taxRatePercent: number;
  readonly cashierName: string | null;
  readonly locale: string;
  readonly labels: SaleReceiptLabels;
  /** The tender method's name in the printed language. */
  readonly tenderLabel: (method: string) => string;
  readonly zatcaQrBase64: string | null;
  /** The donation partner's name, the donation row's label. */
  readonly donationPartner: string | null;
}

const nonEmpty = (text: string): string | null => (text.trim() === "" ? null : text);

export function saleReceiptOf(record: SaleRecord, context: SaleReceiptContext): PrintableSale {
  const { totals } = record;
  const currency = totals.grandTotal.currency;
  const money = (amount: number) => ({ amount, currency });
  const setting = (key: string) => context.storeSettings.get(key) ?? "";
  const lines = record.lines.map((line, index) => {
    const figures = lineFigures(line, currency);
    const total = record.receipt.lines[index]?.total ?? figures.net.amount;
    return {
      name: line.modifiersText ? `${line.productName} ${line.modifiersText}` : line.productName,
      qty: line.qty,
      unitName: line.unitName || null,
      unitPrice: line.unitPrice,
      discount: money(figures.gross.amount - total),
      total: money(total),
    };
  });
  const donation = record.donation && record.donation.amount > 0 ? record.donation : null;
  const receipt: SaleReceipt = {
    storeName: context.storeName,
    store: {
      taxNumber: setting("store.tax_number"),
      address: setting("store.address"),
      phone: setting("store.phone"),
      country: context.country,
    },
    headerNote: nonEmpty(context.receiptSettings.header),
    footerNote: nonEmpty(context.receiptSettings.footer),
    invoiceNumber: record.receipt.invoiceNumber,
    soldAt: record.soldAt,
    locale: context.locale,
    cashierName: context.cashierName,
    customerName: record.customerName,
    lines,
    subtotal: money(record.receipt.subtotal),
    discount: totals.discountTotal,
    taxAmount: totals.taxAmount,
    taxRatePercent: context.taxRatePercent,
    total: money(record.receipt.total),
    payments: record.tenders.map((tender) => ({
      label: context.tenderLabel(tender.method),
      amount: tender.amount,
      ...(tender.refNumber ? { refNumber: tender.refNumber } : {}),
    })),
    changeDue: record.changeDue,
    donation,
    zatcaQrBase64: context.zatcaQrBase64,
    labels: donation && context.donationPartner ? { ...context.labels, donation: context.donationPartner } : context.labels,
  };
  return { receipt, tenders: record.tenders.map((tender) => ({ method: tender.method, amount: tender.amount.amount })) };
}
