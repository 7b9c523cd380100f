// The receipt printer of the host the till runs in: raw printing where the host has it, else HTML.
import { logWarning } from "../common/log";
import type { HostRuntime } from "../platform/host-runtime";
import { printHtml, type PrintScope } from "./print-html";
import { createBrowserReceiptPrinter, createDesktopReceiptPrinter, type ReceiptPrinter } from "./receipt-printer";

export function receiptPrinterFor(
  runtime: Pick<HostRuntime, "platform" | "capabilities" | "currentPrinter" | "shownDocuments">,
  scope?: PrintScope,
): ReceiptPrinter {
  const port = runtime.platform.printer;
  if (port && runtime.capabilities.rawPrinting) {
    const raw = createDesktopReceiptPrinter({ transport: port, resolvePrinter: runtime.currentPrinter.resolve });
    return onScreenWithout(raw, createBrowserReceiptPrinter(async (job) => runtime.shownDocuments.show(job)), runtime.currentPrinter.resolve);
  }
  return createBrowserReceiptPrinter((job) => printHtml(job, scope));
}

// No printer is not no receipt: with no receipt printer chosen the document is
// shown on screen; when the chosen one fails it is shown as well, and the failure
// still reaches the caller, who tells the cashier.
function onScreenWithout(raw: ReceiptPrinter, screen: ReceiptPrinter, chosen: () => Promise<string | null>): ReceiptPrinter {
  const either = async (onPrinter: () => Promise<void>, onScreen: () => Promise<void>) => {
    if ((await chosen()) === null) return onScreen();
    try {
      await onPrinter();
    } catch (error) {
      await onScreen().catch((shown: unknown) => logWarning("the document could not be shown on screen", shown));
      throw error;
    }
  };
  return Object.freeze<ReceiptPrinter>({
    print: (receipt, options) => either(() => raw.print(receipt, options), () => screen.print(receipt, options)),
    openDrawer: () => raw.openDrawer(),
    printShiftReport: (report, options) =>
      either(() => raw.printShiftReport(report, options), () => screen.printShiftReport(report, options)),
  });
}
