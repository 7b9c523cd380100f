// Shelf labels on the receipt printer: each label its product's name, its price with the currency and its
// barcode, as many times as asked, one after the other on one paper.
import type { Currency } from "../common/money";
import { formatMoneyWithCurrency } from "../receipts/format";
import type { ReceiptLayout } from "../receipts/receipt-layout";
import { SlipBuilder } from "../receipts/slips";
import type { PrinterProfile } from "../sales/printer/printer-profile";

export interface ShelfLabel {
  readonly name: string;
  /** Minor units. */
  readonly price: number;
  readonly barcode: string | null;
  readonly count: number;
}

/** Most labels one print makes, so a mistyped count cannot run the roll out. */
export const MAX_LABELS = 500;

export const labelCount = (labels: readonly ShelfLabel[]): number => labels.reduce((sum, label) => sum + label.count, 0);

export function layoutShelfLabels(labels: readonly ShelfLabel[], currency: Currency, locale: string, profile: PrinterProfile): ReceiptLayout {
  const count = labelCount(labels);
  if (count < 1 || count > MAX_LABELS || labels.some((l) => !Number.isSafeInteger(l.count) || l.count < 0)) {
    throw new RangeError(`a print holds 1 to ${MAX_LABELS} labels, whole counts each`);
  }
  const slip = new SlipBuilder(profile, locale);
  let first = true;
  for (const label of labels) {
    for (let n = 0; n < label.count; n++) {
      if (!first) slip.separator("-");
      first = false;
      slip
        .centred(label.name, { bold: true })
        .centred(formatMoneyWithCurrency({ amount: label.price, currency }), { bold: true, scale: 2 })
        .barcode(label.barcode);
    }
  }
  return slip.finish(profile);
}
