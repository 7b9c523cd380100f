// How the screens print receipts on any host: raw bytes to a receipt printer on the desktop, an HTML
// page through the print dialog in a browser.
import type { DesktopPrinter } from "../platform/desktop/printer";
import type { PrinterResolver } from "../platform/receipt-printer";
import { DEFAULT_PROFILE, type PrinterProfile } from "../sales/printer/printer-profile";
import { buildPrintJob } from "./print-job";
import type { HtmlPrintJob } from "./print-html";
import { receiptDocument } from "./receipt-document";
import { receiptHtml } from "./receipt-html";
import type { SaleReceipt } from "./sale-receipt";
import type { ShiftReport } from "./shift-report";

export interface ReceiptPrintOptions {
  readonly openDrawer?: boolean;
  readonly paperWidthMm?: number;
}

export interface ReceiptPrinter {
  print(receipt: SaleReceipt, options?: ReceiptPrintOptions): Promise<void>;
  openDrawer(): Promise<void>;
  printShiftReport(report: ShiftReport, options?: { readonly paperWidthMm?: number }): Promise<void>;
}

export interface DesktopReceiptPrinterOptions {
  readonly transport: Pick<DesktopPrinter, "print" | "openDrawer">;
  readonly resolvePrinter: PrinterResolver;
  readonly profile?: PrinterProfile;
  readonly openDrawerWithReceipt?: boolean;
}

// The printer is resolved afresh for every job, after its bytes are built; failures reach the caller as they are.
export function createDesktopReceiptPrinter(options: DesktopReceiptPrinterOptions): ReceiptPrinter {
  const { transport, resolvePrinter, profile = DEFAULT_PROFILE, openDrawerWithReceipt = false } = options;
  return Object.freeze({
    async print(receipt: SaleReceipt, printOptions: ReceiptPrintOptions = {}) {
      const openDrawer = printOptions.openDrawer ?? openDrawerWithReceipt;
      const bytes = buildPrintJob({ kind: "sale", invoice: receipt, openDrawer }, { profile, paperWidthMm: printOptions.paperWidthMm });
      await transport.print(bytes, await resolvePrinter());
    },
    async openDrawer() {
      await transport.openDrawer(await resolvePrinter());
    },
    async printShiftReport(report: ShiftReport, printOptions: { readonly paperWidthMm?: number } = {}) {
      const bytes = buildPrintJob({ kind: "shiftReport", report }, { profile, paperWidthMm: printOptions.paperWidthMm });
      await transport.print(bytes, await resolvePrinter());
    },
  });
}

const DEFAULT_PAPER_MM = 80;

/** A browser has no drawer: opening it does nothing and succeeds. */
export function createBrowserReceiptPrinter(printHtml: (job: HtmlPrintJob) => Promise<void>): ReceiptPrinter {
  return Object.freeze({
    async print(receipt: SaleReceipt, options: ReceiptPrintOptions = {}) {
      const paperWidthMm = options.paperWidthMm ?? DEFAULT_PAPER_MM;
      await printHtml({ html: receiptHtml(receiptDocument(receipt), paperWidthMm), title: receipt.invoiceNumber, paperWidthMm });
    },
    async openDrawer() {},
    async printShiftReport(report: ShiftReport, options: { readonly paperWidthMm?: number } = {}) {
      const paperWidthMm = options.paperWidthMm ?? DEFAULT_PAPER_MM;
      const { shiftReportHtml } = await import("./shift-report-html");
      await printHtml({
        html: shiftReportHtml(report, paperWidthMm),
        title: `${report.labels.title} ${report.shiftNumber}`,
        paperWidthMm,
      });
    },
  });
}
