// Prints a quotation or gift-card slip: raw bytes on the receipt printer where the host prints raw,
// else as a page through the browser's print dialog.
import type { DesktopPrinter } from "../platform/desktop/printer";
import type { PrinterResolver } from "../platform/receipt-printer";
import type { PrinterProfile } from "../sales/printer/printer-profile";
import { profileForPaper } from "./print-job";
import type { HtmlPrintJob } from "./print-html";
import type { ReceiptLayout } from "./receipt-layout";
import { documentHtml, escapeHtml } from "./receipt-html";
import { renderLayout } from "./render-layout";
import { paperWidthMm, type Paper } from "./receipt-settings";

export interface SlipPrintScope {
  readonly port: Pick<DesktopPrinter, "print"> | undefined;
  readonly rawPrinting: boolean;
  /** The same resolver receipts use, so a slip never lands on another printer than the receipt. */
  readonly resolvePrinter: PrinterResolver;
  readonly printHtml: (job: HtmlPrintJob) => Promise<void>;
  /** Where a slip no receipt printer took is shown instead (a desktop host's). */
  readonly showOnScreen: (job: HtmlPrintJob) => void;
  /** The shop's "receipt.paper". */
  readonly paper: Paper;
}

export interface Slip {
  readonly title: string;
  readonly locale: string;
  readonly layout: (profile: PrinterProfile) => ReceiptLayout;
}

export async function printSlip(scope: SlipPrintScope, slip: Slip): Promise<void> {
  const widthMm = paperWidthMm(scope.paper);
  const profile = profileForPaper(widthMm);
  const layout = slip.layout(profile);
  const lines = layout.elements.flatMap((element) => (element.kind === "text" ? [element.text.trimEnd()] : []));
  const body = `<pre style="font-family: monospace; white-space: pre; margin: 0">${escapeHtml(lines.join("\n"))}</pre>`;
  const page: HtmlPrintJob = {
    html: documentHtml({ language: slip.locale, direction: layout.direction, title: slip.title, kind: "receipt", paperWidthMm: widthMm, body }),
    title: slip.title,
    paperWidthMm: widthMm,
  };
  if (!scope.port || !scope.rawPrinting) return scope.printHtml(page);
  // As with receipts: no printer chosen, or a failing one, leaves the slip on screen.
  const printer = await scope.resolvePrinter();
  if (printer === null) return scope.showOnScreen(page);
  try {
    await scope.port.print(renderLayout(layout, profile), printer);
  } catch (error) {
    scope.showOnScreen(page);
    throw error;
  }
}
