// The till's printing rules through a recording printer port, as the native commands would see them.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { StatementDriver } from "../local-db/statement-driver";
import { recordGuardMoment } from "../sales/till-events";
import { freshShopDatabase } from "../local-db/testing/shop-fixture";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { buildPrintJob } from "./print-job";
import { readReceiptSettings, RECEIPT_DEFAULTS, type ReceiptSettings } from "./receipt-settings";
import { createDesktopReceiptPrinter } from "./receipt-printer";
import { withReceiptTitle } from "./receipt-title";
import { createTillPrinting, type PrintableSale, type TillPrintMessage } from "./till-printing";
import { egp, sampleReceipt } from "./testing/sample-receipt";

const ready = await replicaDoorsReady();
const PULSE = [0x1b, 0x70, 0x00, 0x19, 0xfa];

const hasPulse = (bytes: Uint8Array) => Buffer.from(bytes).includes(Buffer.from(PULSE));

interface Sent {
  readonly command: "wendrilo_print_raw" | "wendrilo_open_drawer";
  readonly bytes?: Uint8Array;
}

function till(settings: Partial<ReceiptSettings>, db: StatementDriver | null, failPrint = false, store = { country: "EG", taxNumber: "" }) {
  const sent: Sent[] = [];
  const messages: TillPrintMessage[] = [];
  let moments = 0;
  const transport = {
    print: async (bytes: Uint8Array) => {
      sent.push({ command: "wendrilo_print_raw", bytes });
      if (failPrint) throw new Error("the queue refused the job");
    },
    openDrawer: async () => void sent.push({ command: "wendrilo_open_drawer" }),
  };
  const printer = withReceiptTitle(createDesktopReceiptPrinter({ transport, resolvePrinter: async () => "Receipts" }), () => store, () => ({
    simplifiedTaxInvoice: "Simplified Tax Invoice",
    invoice: "Invoice",
  }));
  const controller = createTillPrinting({
    printer,
    settings: async () => ({ ...RECEIPT_DEFAULTS, ...settings }),
    readBranch: async () => null,
    cardLabels: { machineAuth: "Auth", machineCard: "Card", machineTerminal: "Terminal" },
    drawerOpenedWithoutSale: async () => {
      moments++;
      if (db) {
        await recordGuardMoment(
          db,
          { kind: "drawer_opened_no_sale" },
          { uid: `01JTILLEVENT00000000000${moments}0`, tenantId: "shop", branchUid: "b", deviceUid: "d", staffUid: null, now: "2026-03-01T10:00:00Z" },
          `01JOUTBOX00000000000000${moments}0`,
        );
      }
    },
    notify: (message) => void messages.push(message),
  });
  return { controller, sent, messages };
}

const sale = (method: "cash" | "card", overrides = {}): PrintableSale => ({
  receipt: sampleReceipt({ payments: [{ label: method, amount: egp(10000) }], ...overrides }),
  tenders: [{ method, amount: 10000 }],
});

const summary = (sent: readonly Sent[]) =>
  sent.map((s) => (s.command === "wendrilo_print_raw" ? `print${hasPulse(s.bytes as Uint8Array) ? "+pulse" : ""}` : "drawer"));

describe("printing at the till", () => {
  it.each([
    ["cash with auto print: one job holding the pulse", "cash", { autoPrint: true }, false, ["print+pulse"], []],
    ["card with auto print: no pulse", "card", { autoPrint: true }, false, ["print"], []],
    ["card without auto print: nothing", "card", { autoPrint: false }, false, [], []],
    ["cash without auto print: only the drawer command", "cash", { autoPrint: false }, false, ["drawer"], []],
    ["cash with the drawer switch off: a job without the pulse", "cash", { autoPrint: true, openDrawer: false }, false, ["print"], []],
    ["a failed print on a cash sale: the message, then the drawer", "cash", { autoPrint: true }, true, ["print+pulse", "drawer"], ["printFailed"]],
    ["a failed print on a card sale: the message alone", "card", { autoPrint: true }, true, ["print"], ["printFailed"]],
  ] as const)("%s", async (_name, method, settings, failPrint, commands, messages) => {
    const { controller, sent, messages: shown } = till(settings, null, failPrint);
    await controller.saleCompleted(sale(method));
    // The same sale seen again is not handled twice.
    await controller.saleCompleted(sale(method));
    expect(summary(sent)).toEqual(commands);
    expect(shown).toEqual(messages);
    expect(controller.busy).toBe(false);
  });

  it("prints A4 paper as the 80 mm job", async () => {
    const { controller, sent } = till({ autoPrint: true, paper: "A4" }, null);
    await controller.saleCompleted(sale("card"));
    const titled = { ...sale("card").receipt, labels: { ...sale("card").receipt.labels, simplifiedTaxInvoice: "Invoice" } };
    expect(sent[0]?.bytes).toEqual(buildPrintJob({ kind: "sale", invoice: titled, openDrawer: false }, { paperWidthMm: 80 }));
  });

  it.each([
    [{ country: "SA", taxNumber: "" }, "Invoice"],
    [{ country: "SA", taxNumber: "300000000000003" }, "Simplified Tax Invoice"],
    [{ country: "EG", taxNumber: "300000000000003" }, null],
  ])("titles the receipt of store %j as %s", async (store, title) => {
    const { controller, sent } = till({ autoPrint: true }, null, false, store);
    await controller.saleCompleted(sale("card", { store: { country: store.country, taxNumber: store.taxNumber } }));
    // Lines as printed, without the bold switches before them.
    const lines = Buffer.from(sent[0]?.bytes as Uint8Array)
      .toString("latin1")
      .split("\n")
      .map((line) => line.replace(/\x1bE[\x00\x01]/g, "").trim());
    expect(lines.filter((line) => line === "Invoice" || line === "Simplified Tax Invoice")).toEqual(title ? [title] : []);
  });

  it("adds the card rows when a tender carries a terminal reference", async () => {
    const { controller, sent } = till({ autoPrint: true }, null);
    const refNumber = "T1;auth=A1B2;rrn=9;tid=TERM-01;card=4111********1234";
    await controller.saleCompleted(sale("card", { payments: [{ label: "Card", amount: egp(9120), refNumber }] }));
    expect(Buffer.from(sent[0]?.bytes as Uint8Array).toString("latin1")).toMatch(/Auth +A1B2[\s\S]*Card +\*\*\*\*1234[\s\S]*Terminal +TERM-01/);
  });

  it("tells the cashier when the drawer does not open after a sale without printing", async () => {
    const messages: TillPrintMessage[] = [];
    const controller = createTillPrinting({
      printer: { print: async () => {}, openDrawer: () => Promise.reject(new Error("no drawer")), printShiftReport: async () => {} },
      settings: async () => RECEIPT_DEFAULTS,
      readBranch: () => Promise.reject(new Error("no branch")),
      cardLabels: {},
      drawerOpenedWithoutSale: async () => {},
      notify: (message) => void messages.push(message),
    });
    await controller.saleCompleted(sale("cash"));
    await controller.openDrawer();
    expect(messages).toEqual(["drawerFailed", "drawerFailed"]);
  });
});

describe.skipIf(!ready)("drawer openings without a sale", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  beforeEach(async () => {
    db = await freshShopDatabase(replicas);
  });
  const noSaleRows = () => db.all(`SELECT "kind" FROM "till_events" WHERE "kind" = 'drawer_opened_no_sale'`);

  it.each([
    ["a reprinted cash sale pulses and is recorded once", { autoPrint: true }, false, "cash", ["print+pulse"], 1],
    ["a reprint whose print failed is recorded once the drawer command opened it", { autoPrint: true }, true, "cash", ["print+pulse", "drawer"], 1],
    ["a reprinted card sale opens nothing and records nothing", { autoPrint: true }, false, "card", ["print"], 0],
  ] as const)("%s", async (_name, settings, failPrint, method, commands, rows) => {
    const { controller, sent } = till(settings, db, failPrint);
    await controller.printAgain(sale(method));
    expect(summary(sent)).toEqual(commands);
    expect(await noSaleRows()).toHaveLength(rows);
  });

  it("records the drawer the cashier opens by hand, not the one a sale opens", async () => {
    const { controller, sent } = till({ autoPrint: false }, db);
    await controller.saleCompleted(sale("cash"));
    await controller.openDrawer();
    expect(summary(sent)).toEqual(["drawer", "drawer"]);
    expect(await noSaleRows()).toHaveLength(1);
  });
});

describe("receipt settings", () => {
  it.each([
    [[], RECEIPT_DEFAULTS],
    [[["receipt.auto_print", "TRUE"], ["receipt.open_drawer", "yes"], ["receipt.paper", "A4"]], { autoPrint: true, openDrawer: false, paper: "A4" }],
    [[["receipt.auto_print", "1"], ["receipt.open_drawer", "0"], ["receipt.paper", "110"]], { autoPrint: true, openDrawer: false, paper: "80" }],
    [[["receipt.header", "Welcome"], ["receipt.footer", "Bye"], ["receipt.paper", "58"]], { header: "Welcome", footer: "Bye", paper: "58" }],
  ])("reads %j", (rows, expected) => {
    expect(readReceiptSettings(new Map(rows as [string, string][]))).toMatchObject(expected);
  });
});
