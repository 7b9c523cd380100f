// The settings screen's preview: a sample sale laid out for the chosen paper, as monospace lines.
import { profileForPaper } from "./print-job";
import { paperWidthMm, type ReceiptSettings } from "./receipt-settings";
import { layoutSaleReceipt, type SaleReceiptLabels } from "./sale-receipt";

export interface PreviewSample {
  readonly storeName: string;
  readonly locale: string;
  readonly labels: SaleReceiptLabels;
  /** Names of the two sample items, and of the cash tender, in the printed language. */
  readonly items: readonly [string, string];
  readonly cash: string;
  readonly currency: string;
}

const QR_MARK = "[QR]";
const BARCODE_MARK = "||| ||| |||";

/** One text per printed line, padded to the paper's 32 or 48 columns. */
export function previewLines(settings: ReceiptSettings, sample: PreviewSample, soldAt: Date): string[] {
  const money = (amount: number) => ({ amount, currency: sample.currency });
  const profile = profileForPaper(paperWidthMm(settings.paper));
  const layout = layoutSaleReceipt(
    {
      storeName: sample.storeName,
      headerNote: settings.header.trim() || null,
      footerNote: settings.footer.trim() || null,
      invoiceNumber: "POS-0001",
      soldAt,
      locale: sample.locale,
      cashierName: null,
      customerName: null,
      lines: [
        { name: sample.items[0], qty: 2, unitName: null, unitPrice: money(1250), discount: money(0), total: money(2500) },
        { name: sample.items[1], qty: 1, unitName: null, unitPrice: money(4000), discount: money(0), total: money(4000) },
      ],
      subtotal: money(6500),
      discount: money(0),
      taxAmount: money(0),
      taxRatePercent: 0,
      total: money(6500),
      payments: [{ label: sample.cash, amount: money(7000) }],
      changeDue: money(500),
      zatcaQrBase64: "QR",
      labels: sample.labels,
    },
    profile,
  );
  const centred = (mark: string) => mark.padStart(Math.floor((profile.columns + mark.length) / 2)).padEnd(profile.columns);
  return layout.elements.flatMap((element) => {
    if (element.kind === "text") return [element.text];
    if (element.kind === "qr") return [centred(QR_MARK)];
    if (element.kind === "barcode") return [centred(BARCODE_MARK)];
    return [];
  });
}
