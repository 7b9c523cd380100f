// The till's printing through the native print commands to the private print server's raw queue.
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { describe, expect, it } from "vitest";
import { printFixtureReady, usePrintFixture } from "../testing/print-server-fixture";
import { buildPrintJob } from "./print-job";
import { RECEIPT_DEFAULTS } from "./receipt-settings";
import { createDesktopReceiptPrinter } from "./receipt-printer";
import { createTillPrinting, type TillPrintMessage } from "./till-printing";
import { egp, sampleReceipt } from "./testing/sample-receipt";

const run = promisify(execFile);
describe.skipIf(!printFixtureReady)("printing a sale on the raw queue", () => {
  const fixture = usePrintFixture();

  function till(messages: TillPrintMessage[]) {
    const port = fixture.printer();
    return createTillPrinting({
      printer: createDesktopReceiptPrinter({ transport: port, resolvePrinter: async () => fixture.server.queue }),
      settings: async () => ({ ...RECEIPT_DEFAULTS, autoPrint: true }),
      readBranch: async () => null,
      cardLabels: {},
      drawerOpenedWithoutSale: async () => {},
      notify: (message) => void messages.push(message),
    });
  }

  const cashSale = (invoiceNumber: string) => ({
    receipt: sampleReceipt({ invoiceNumber, locale: "ar-EG", payments: [{ label: "نقدي", amount: egp(10000) }] }),
    tenders: [{ method: "cash", amount: 10000 }],
  });

  it("sends a cash sale with auto print byte for byte as the job was built, the pulse inside", async () => {
    const messages: TillPrintMessage[] = [];
    await till(messages).saleCompleted(cashSale("POS-1"));
    const expected = buildPrintJob({ kind: "sale", invoice: cashSale("POS-1").receipt, openDrawer: true }, { paperWidthMm: 80 });
    expect(await fixture.server.nextJob()).toEqual(expected);
    expect(messages).toEqual([]);
  }, 60_000);

  it("tells the cashier when the queue refuses jobs: the print failure, then the drawer", async () => {
    const messages: TillPrintMessage[] = [];
    await run("/usr/sbin/cupsreject", [fixture.server.queue], { env: fixture.server.env });
    try {
      await till(messages).saleCompleted(cashSale("POS-2"));
    } finally {
      await run("/usr/sbin/cupsaccept", [fixture.server.queue], { env: fixture.server.env });
    }
    expect(messages).toEqual(["printFailed", "drawerFailed"]);
  }, 60_000);
});
