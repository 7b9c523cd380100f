// The receipt printer of the host the till runs in: raw printing where the host has it, else HTML.
import type { HostRuntime } from "../platform/host-runtime";
import { printHtml, type PrintScope } from "./print-html";
import { createBrowserReceiptPrinter, createDesktopReceiptPrinter, type ReceiptPrinter } from "./receipt-printer";

export function receiptPrinterFor(
  runtime: Pick<HostRuntime, "platform" | "capabilities" | "currentPrinter">,
  scope?: PrintScope,
): ReceiptPrinter {
  const port = runtime.platform.printer;
  if (port && runtime.capabilities.rawPrinting) {
    return createDesktopReceiptPrinter({ transport: port, resolvePrinter: runtime.currentPrinter.resolve });
  }
  return createBrowserReceiptPrinter((job) => printHtml(job, scope));
}
