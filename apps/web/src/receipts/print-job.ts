// The one entry for the bytes of a print job of any kind.
import { drawerPulse } from "../sales/printer/escpos-sequences";
import { DEFAULT_DRAWER, GENERIC_58, GENERIC_80, type PrinterProfile } from "../sales/printer/printer-profile";
import { formatDate } from "./format";
import type { LayoutElement, ReceiptLayout } from "./receipt-layout";
import { renderLayout } from "./render-layout";
import { layoutSaleReceipt, type SaleReceipt } from "./sale-receipt";
import { layoutShiftReport, type ShiftReport } from "./shift-report";

export type PrintJob =
  | { readonly kind: "sale"; readonly invoice: SaleReceipt; readonly openDrawer: boolean }
  | { readonly kind: "shiftReport"; readonly report: ShiftReport }
  | { readonly kind: "drawerKick" }
  | { readonly kind: "testPage"; readonly now: Date | string };

export interface PrintJobOptions {
  readonly profile?: PrinterProfile | null;
  readonly paperWidthMm?: number | null;
}

/** 58 mm rolls always print with the 58 mm profile; anything wider with the given one. */
export const profileForPaper = (paperWidthMm: number | null | undefined, profile?: PrinterProfile | null): PrinterProfile =>
  paperWidthMm === 58 ? GENERIC_58 : (profile ?? GENERIC_80);

// The pulse goes out after the last feed and before the cut, so the drawer opens as the receipt tears.
export function withDrawer(layout: ReceiptLayout): ReceiptLayout {
  const elements = [...layout.elements];
  const cut = elements.findIndex((element) => element.kind === "cut");
  const drawer: LayoutElement = Object.freeze({ kind: "drawer" });
  elements.splice(cut === -1 ? elements.length : cut, 0, drawer);
  return Object.freeze({ ...layout, elements: Object.freeze(elements) });
}

// Two bare lines at the left margin: a test page shows the printer's own alignment.
function testPage(now: Date | string, columns: number): ReceiptLayout {
  const text = (value: string, bold: boolean, scale: 1 | 2): LayoutElement =>
    Object.freeze({ kind: "text", text: value, align: "center", bold, scale });
  return Object.freeze({
    width: columns,
    direction: "ltr",
    elements: Object.freeze([
      text("WENDRILO", true, 2),
      text(formatDate(now, "UTC"), false, 1),
      Object.freeze({ kind: "feed", lines: 3 }),
      Object.freeze({ kind: "cut" }),
    ]),
  });
}

export function buildPrintJob(job: PrintJob, options: PrintJobOptions = {}): Uint8Array {
  const profile = profileForPaper(options.paperWidthMm, options.profile);
  switch (job.kind) {
    case "sale": {
      const layout = layoutSaleReceipt(job.invoice, profile, { raster: false });
      return renderLayout(job.openDrawer ? withDrawer(layout) : layout, profile);
    }
    case "shiftReport":
      return renderLayout(layoutShiftReport(job.report, profile, { raster: false }), profile);
    case "drawerKick":
      return Uint8Array.from(drawerPulse(DEFAULT_DRAWER, DEFAULT_DRAWER.pin));
    case "testPage":
      return renderLayout(testPage(job.now, profile.columns), profile);
  }
}
