import { describe, expect, it } from "vitest";
import { createCurrentPrinter } from "../platform/receipt-printer";
import { buildPrintJob } from "./print-job";
import type { HtmlPrintJob } from "./print-html";
import { createBrowserReceiptPrinter, createDesktopReceiptPrinter } from "./receipt-printer";
import { sampleReceipt, sampleShiftReport } from "./testing/sample-receipt";

function recordingTransport(fail = false) {
  const calls: { command: string; printerName: string | null; bytes?: Uint8Array }[] = [];
  return {
    calls,
    print: async (bytes: Uint8Array, printerName: string | null = null) => {
      calls.push({ command: "wendrilo_print_raw", printerName, bytes });
      if (fail) throw new Error("queue refused the job");
    },
    openDrawer: async (printerName: string | null = null) => {
      calls.push({ command: "wendrilo_open_drawer", printerName });
    },
  };
}

describe("desktop receipt printer", () => {
  it("prints the sale job's bytes on the printer the current resolver names at the time of the job", async () => {
    const transport = recordingTransport();
    const current = createCurrentPrinter();
    const printer = createDesktopReceiptPrinter({ transport, resolvePrinter: current.resolve });
    await printer.print(sampleReceipt(), { openDrawer: true, paperWidthMm: 58 });
    const clear = current.register(async () => "Receipts");
    await printer.openDrawer();
    clear();
    await printer.printShiftReport(sampleShiftReport(), { paperWidthMm: 80 });
    expect(transport.calls.map(({ command, printerName }) => [command, printerName])).toEqual([
      ["wendrilo_print_raw", null],
      ["wendrilo_open_drawer", "Receipts"],
      ["wendrilo_print_raw", null],
    ]);
    expect(transport.calls[0]?.bytes).toEqual(
      buildPrintJob({ kind: "sale", invoice: sampleReceipt(), openDrawer: true }, { paperWidthMm: 58 }),
    );
  });

  it("takes the drawer default from its options and builds before it asks for the printer", async () => {
    const transport = recordingTransport();
    let asked = 0;
    const printer = createDesktopReceiptPrinter({ transport, resolvePrinter: async () => (asked++, null), openDrawerWithReceipt: true });
    await printer.print(sampleReceipt());
    expect(transport.calls[0]?.bytes).toEqual(buildPrintJob({ kind: "sale", invoice: sampleReceipt(), openDrawer: true }));
    await expect(printer.print(sampleReceipt({ loyalty: { earned: 0.5, redeemed: 0, balance: 0 }, labels: { ...sampleReceipt().labels, loyaltyEarned: "E" } }))).rejects.toThrow(RangeError);
    expect(asked).toBe(1);
  });

  it("passes a failed print to the caller as it came", async () => {
    const printer = createDesktopReceiptPrinter({ transport: recordingTransport(true), resolvePrinter: async () => null });
    await expect(printer.print(sampleReceipt())).rejects.toThrow("queue refused the job");
  });

  it("keeps the resolver a screen registered until that screen clears it", async () => {
    const current = createCurrentPrinter();
    const clearFirst = current.register(async () => "A");
    current.register(async () => "B");
    clearFirst();
    expect(await current.resolve()).toBe("B");
  });
});

describe("browser receipt printer", () => {
  it("prints the receipt as HTML titled with its invoice number, on 80 mm unless told", async () => {
    const jobs: HtmlPrintJob[] = [];
    const printer = createBrowserReceiptPrinter(async (job) => void jobs.push(job));
    await printer.print(sampleReceipt({ storeName: "A <b> & Co" }));
    await printer.printShiftReport(sampleShiftReport(), { paperWidthMm: 58 });
    await printer.openDrawer();
    expect(jobs.map(({ title, paperWidthMm }) => [title, paperWidthMm])).toEqual([
      ["INV-000123", 80],
      ["Shift report S-7", 58],
    ]);
    expect(jobs[0]?.html).toContain("<h1>A &lt;b&gt; &amp; Co</h1>");
    expect(jobs[1]?.html).toContain('data-wendrilo-print="shift-report"');
  });
});
