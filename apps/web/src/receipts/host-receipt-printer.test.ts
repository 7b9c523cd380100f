import { describe, expect, it } from "vitest";
import { desktopCapabilities } from "../platform/desktop/platform";
import { createCurrentPrinter } from "../platform/receipt-printer";
import { createShownDocuments } from "../platform/shown-documents";
import { createWebPlatform } from "../platform/web/platform";
import { receiptPrinterFor } from "./host-receipt-printer";
import { sampleReceipt, sampleShiftReport } from "./testing/sample-receipt";

// A desktop till with a raw printer port that records or refuses its jobs.
function desktopTill(chosen: string | null, failing: boolean) {
  const jobs: (string | null)[] = [];
  const printer = {
    listPrinters: async () => [],
    print: async (_bytes: Uint8Array, name: string | null = null) => {
      if (failing) throw new Error("queue stopped");
      jobs.push(name);
    },
    openDrawer: async () => {},
  };
  const currentPrinter = createCurrentPrinter();
  currentPrinter.register(async () => chosen);
  const shownDocuments = createShownDocuments();
  const runtime = { platform: { ...createWebPlatform({ navigator: {} }), printer }, capabilities: desktopCapabilities(false), currentPrinter, shownDocuments };
  return { jobs, shownDocuments, printer: receiptPrinterFor(runtime) };
}

describe("no printer is not no receipt", () => {
  it.each([
    ["a chosen printer takes the receipt", "Front", false, ["Front"], null],
    ["no printer chosen: the receipt is shown", null, false, [], "POS-0001"],
    ["a failing printer: shown, and the failure still told", "Front", true, [], "POS-0001"],
  ] as const)("%s", async (_, chosen, failing, jobs, shown) => {
    const till = desktopTill(chosen, failing);
    const printing = till.printer.print(sampleReceipt({ invoiceNumber: "POS-0001" }), { paperWidthMm: 58 });
    if (failing) await expect(printing).rejects.toThrow("queue stopped");
    else await printing;
    expect(till.jobs).toEqual(jobs);
    const document = till.shownDocuments.current();
    expect(document?.title ?? null).toBe(shown);
    if (document) {
      expect(document.paperWidthMm).toBe(58);
      expect(document.html).toContain('data-wendrilo-print="receipt"');
    }
  });

  it("shows the shift report as its own document when no printer is chosen", async () => {
    const till = desktopTill(null, false);
    await till.printer.printShiftReport(sampleShiftReport());
    expect(till.shownDocuments.current()?.html).toContain('data-wendrilo-print="shift-report"');
  });
});
