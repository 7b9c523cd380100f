// A Saudi receipt says on its face what kind of invoice it is.
import type { ReceiptPrinter } from "./receipt-printer";

export interface ReceiptTitleTexts {
  /** "Simplified Tax Invoice" in the screen language. */
  readonly simplifiedTaxInvoice: string;
  /** "Invoice" in the screen language. */
  readonly invoice: string;
}

/**
 * The store and the texts are read at each print, as they stand then.
 * Receipts without their own title get the simplified tax invoice title when the store is Saudi and
 * has a tax number, else the plain invoice title; the layout prints it for Saudi stores only.
 */
export function withReceiptTitle(
  printer: ReceiptPrinter,
  store: () => { readonly country: string | null; readonly taxNumber: string | null },
  texts: () => ReceiptTitleTexts,
): ReceiptPrinter {
  const titleNow = (): string => {
    const { country, taxNumber } = store();
    return country === "SA" && (taxNumber ?? "").trim() !== "" ? texts().simplifiedTaxInvoice : texts().invoice;
  };
  const titled: ReceiptPrinter = {
    print: (receipt, options) =>
      printer.print(
        receipt.labels.documentTitle ? receipt : { ...receipt, labels: { ...receipt.labels, simplifiedTaxInvoice: titleNow() } },
        options,
      ),
    openDrawer: () => printer.openDrawer(),
    printShiftReport: (report, options) => printer.printShiftReport(report, options),
  };
  return Object.freeze(titled);
}
