// The till's printing through the native print commands to the private print server's raw queue.
import { execFile } from "node:child_process";
import { existsSync } from "node:fs";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createDesktopPrinter } from "../platform/desktop/printer";
import { Doors, doorsPath } from "../testing/doors";
import { printServerAvailable, startPrintServer, type PrintServer } from "../testing/print-server";
import { buildPrintJob } from "./print-job";
import { RECEIPT_DEFAULTS } from "./receipt-settings";
import { createDesktopReceiptPrinter } from "./receipt-printer";
import { createTillPrinting, type TillPrintMessage } from "./till-printing";
import { egp, sampleReceipt } from "./testing/sample-receipt";

const run = promisify(execFile);
const ready = printServerAvailable && existsSync(doorsPath);

describe.skipIf(!ready)("printing a sale on the raw queue", () => {
  let server: PrintServer;
  let doors: Doors;

  beforeAll(async () => {
    server = await startPrintServer();
    doors = new Doors(server.env);
  }, 60_000);

  afterAll(async () => {
    await doors?.close();
    await server?.stop();
  });

  function till(messages: TillPrintMessage[]) {
    const port = createDesktopPrinter((command, args) => doors.invoke(command, args as Record<string, unknown>));
    return createTillPrinting({
      printer: createDesktopReceiptPrinter({ transport: port, resolvePrinter: async () => server.queue }),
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
    expect(await server.nextJob()).toEqual(expected);
    expect(messages).toEqual([]);
  }, 60_000);

  it("tells the cashier when the queue refuses jobs: the print failure, then the drawer", async () => {
    const messages: TillPrintMessage[] = [];
    await run("/usr/sbin/cupsreject", [server.queue], { env: server.env });
    try {
      await till(messages).saleCompleted(cashSale("POS-2"));
    } finally {
      await run("/usr/sbin/cupsaccept", [server.queue], { env: server.env });
    }
    expect(messages).toEqual(["printFailed", "drawerFailed"]);
  }, 60_000);
});
