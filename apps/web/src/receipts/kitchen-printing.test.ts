import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freshShopDatabase } from "../local-db/testing/shop-fixture";
import type { StatementDriver } from "../local-db/statement-driver";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import {
  groupByStation,
  KitchenError,
  printCancellationTickets,
  readKitchenPrinterSettings,
  sendToKitchen,
  writeKitchenSetting,
  type KitchenOrder,
  type KitchenPrinterSettings,
  type KitchenSendScope,
  type KitchenStation,
} from "./kitchen-printing";

const ready = await replicaDoorsReady();

const stations: KitchenStation[] = [
  { uid: "s-bar", name: "Bar", sortOrder: 2 },
  { uid: "s-grill", name: "Grill", sortOrder: 1 },
  { uid: "s-cold", name: "Cold", sortOrder: 1 },
];

const line = (id: string, stationUid: string | null, sentAt: string | null = null) => ({ id, stationUid, name: id, qty: 1, sentAt });

const settings = (overrides: Partial<KitchenPrinterSettings> = {}): KitchenPrinterSettings => ({
  printer: "Kitchen",
  paper: "80",
  stations: new Map(),
  ...overrides,
});

function scope(order: KitchenOrder | null, kitchen: KitchenPrinterSettings, failOn: string | null = null, rawPrinting = true) {
  const printedOn: string[] = [];
  const marked: string[][] = [];
  const sendScope: KitchenSendScope = {
    port: {
      print: async (_bytes, printer) => {
        if (printer === failOn) throw new Error("printer offline");
        printedOn.push(String(printer));
      },
    },
    rawPrinting,
    settings: kitchen,
    stations,
    ticket: { locale: "en", tableName: "T4", ticketNumber: "K-1", sentAt: "2026-03-01T10:00:00Z", labels: { title: "KITCHEN", ticket: "Ticket", time: "Time" } },
    loadOrder: async () => order,
    markSent: async (_uid, ids) => void marked.push([...ids]),
    now: () => "2026-03-01T10:00:00Z",
  };
  return { sendScope, printedOn, marked };
}

const openOrder = (lines: KitchenOrder["lines"]): KitchenOrder => ({ status: "open", lines });

describe("kitchen printing", () => {
  it("groups by station order, then name, with station-less and unknown stations last", () => {
    const groups = groupByStation([line("a", "s-bar"), line("b", null), line("c", "s-grill"), line("d", "gone"), line("e", "s-cold")], stations);
    expect(groups.map((g) => [g.station?.name ?? null, g.lines.map((l) => l.id)])).toEqual([
      ["Cold", ["e"]],
      ["Grill", ["c"]],
      ["Bar", ["a"]],
      [null, ["b", "d"]],
    ]);
  });

  it("prints a station without its own printer on the device's kitchen printer, and a station with one on its own", async () => {
    const kitchen = settings({ stations: new Map([["s-bar", { printer: "Bar Printer", paper: "58" as const }]]) });
    const { sendScope, printedOn, marked } = scope(openOrder([line("a", "s-grill"), line("b", "s-bar"), line("c", "s-bar", "earlier")]), kitchen);
    await sendToKitchen(sendScope, "order-1", "send");
    expect(printedOn).toEqual(["Kitchen", "Bar Printer"]);
    expect(marked).toEqual([["a", "b"]]);
  });

  it.each([
    ["no kitchen printer set", settings({ printer: null }), null, true, "NO_KITCHEN_PRINTER"],
    ["a blank kitchen printer", settings({ printer: "  " }), null, true, "NO_KITCHEN_PRINTER"],
    ["no raw printing on this host", settings(), null, false, "RAW_PRINTING_UNSUPPORTED"],
  ])("refuses with %s and marks no line sent", async (_name, kitchen, failOn, raw, code) => {
    const { sendScope, marked } = scope(openOrder([line("a", "s-grill")]), kitchen, failOn, raw);
    const error = await sendToKitchen(sendScope, "order-1", "send").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(KitchenError);
    expect(error).toMatchObject({ name: "KitchenError", code, details: { stationName: "Grill", printedLines: 0 } });
    expect(marked).toEqual([]);
  });

  it("marks the groups that printed and reports the first failing station with the lines that did print", async () => {
    const kitchen = settings({ stations: new Map([["s-bar", { printer: "Bar Printer", paper: "80" as const }]]) });
    const { sendScope, marked } = scope(openOrder([line("a", "s-grill"), line("b", "s-bar"), line("c", "s-bar")]), kitchen, "Bar Printer");
    const error = await sendToKitchen(sendScope, "order-1", "reprint").catch((e: unknown) => e);
    expect(error).toMatchObject({ code: "PRINT_FAILED", details: { stationName: "Bar", printedLines: 1 } });
    expect((error as KitchenError).details.cause).toBeInstanceOf(Error);
    expect(marked).toEqual([["a"]]);
  });

  it("reports a station-less group's failure as it came when nothing printed", async () => {
    const { sendScope } = scope(openOrder([line("a", null)]), settings({ printer: null }));
    const error = await sendToKitchen(sendScope, "order-1", "send").catch((e: unknown) => e);
    expect(error).toMatchObject({ code: "NO_KITCHEN_PRINTER", details: {} });
  });

  it("has nothing to send when every line went already, and refuses a closed order", async () => {
    const { sendScope } = scope(openOrder([line("a", "s-grill", "earlier")]), settings());
    await expect(sendToKitchen(sendScope, "order-1", "send")).rejects.toMatchObject({ code: "NOTHING_TO_SEND" });
    const closed = scope({ status: "closed", lines: [] }, settings()).sendScope;
    await expect(sendToKitchen(closed, "order-1", "send")).rejects.toThrow("table order order-1 is not open");
  });

  it("lets an order change go ahead without a kitchen printer, but not past a failed print", async () => {
    const lines = [line("a", "s-grill")];
    const none = scope(null, settings({ printer: null })).sendScope;
    expect(await printCancellationTickets({ ...none, lines })).toEqual({ unavailable: "NO_KITCHEN_PRINTER" });
    const failing = scope(null, settings(), "Kitchen").sendScope;
    await expect(printCancellationTickets({ ...failing, lines })).rejects.toMatchObject({ code: "PRINT_FAILED" });
  });
});

describe.skipIf(!ready)("kitchen printer settings on the device", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  beforeAll(async () => {
    replicas = new ReplicaDoors();
    db = await freshShopDatabase(replicas);
  });
  afterAll(() => replicas.close());

  it("reads the device's and each station's printer and paper, 80 unless 58", async () => {
    await writeKitchenSetting(db, "kitchen.printer", " Kitchen ");
    await writeKitchenSetting(db, "kitchen.paper", "110");
    await writeKitchenSetting(db, "kitchen.station.s-bar.printer", "Bar");
    await writeKitchenSetting(db, "kitchen.station.s-bar.paper", "58");
    const read = await readKitchenPrinterSettings(db, ["s-bar", "s-grill"]);
    expect(read).toEqual({
      printer: "Kitchen",
      paper: "80",
      stations: new Map([
        ["s-bar", { printer: "Bar", paper: "58" }],
        ["s-grill", { printer: null, paper: "80" }],
      ]),
    });
    await writeKitchenSetting(db, "kitchen.printer", "");
    expect((await readKitchenPrinterSettings(db, [])).printer).toBeNull();
  });
});
