import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { recordExpense } from "../local-db/repository/expenses";
import { createShopRepository } from "../local-db/repository/shop-repository";
import type { StatementDriver } from "../local-db/statement-driver";
import { cashSale, saleLine, SAR } from "../local-db/testing/sale-fixture";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import { buildPrintJob } from "../receipts/print-job";
import { createDesktopReceiptPrinter } from "../receipts/receipt-printer";
import type { ShiftReport } from "../receipts/shift-report";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { createShiftsController, type ShiftsDeps } from "./shifts-controller";
import type { ShiftReportTexts } from "./shift-report-document";

const SHOP = "shop-1";
const DEVICE = "till-1";

const texts: ShiftReportTexts = {
  labels: {
    title: "Shift report", shift: "Shift", cashier: "Cashier", openedAt: "Opened", closedAt: "Closed", salesCount: "Sales",
    grossSales: "Gross", discounts: "Discounts", refunds: "Refunds", tax: "Tax", netSales: "Net", payments: "Payments",
    openingFloat: "Float", cashIn: "Cash in", cashOut: "Cash out", expectedCash: "Expected", countedCash: "Counted",
  },
  variance: { balanced: "Variance (balanced)", over: "Variance (over)", short: "Variance (short)" },
  reason: "Reason",
  closedBy: "Closed by",
  approvedBy: "Approved by",
  approvedAt: "Approved at",
  changedAfterClose: "Documents arrived after the close",
  method: (method) => method.toUpperCase(),
};

describe.skipIf(!(await replicaDoorsReady()))("the shifts screen's controller through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  async function setUp(more: Partial<ShiftsDeps> = {}, role = "owner") {
    const db: StatementDriver = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "staff_users", [{ uid: "owner-1", name: "Huda" }]);
    let now = new Date("2024-05-01T08:00:00.000Z");
    let ids = 0;
    const context = { db, tenantId: SHOP, deviceId: DEVICE, staffUid: "owner-1", currency: "SAR" as const, now: () => now, newId: () => `id-${String(++ids).padStart(4, "0")}` };
    const onLocalChange = vi.fn();
    const controller = createShiftsController({
      context,
      staff: { uid: "owner-1", role },
      attestations: () => [],
      recordExpense: (expense) => recordExpense(db, { tenantId: SHOP, deviceId: DEVICE, newId: context.newId, now: context.now }, expense),
      printer: null,
      presentation: async () => ({ storeName: "Corner", storeSettings: new Map([["store.address", "Main St"]]), country: "SA", locale: "en", texts }),
      onLocalChange,
      ...more,
    });
    await controller.refresh();
    return { db, controller, onLocalChange, at: (time: string) => (now = new Date(time)) };
  }

  it("opens, records a drawer expense, closes and prints the report the receipt printer builds", async () => {
    const jobs: { bytes: Uint8Array; printer: string | null }[] = [];
    const printer = createDesktopReceiptPrinter({
      transport: { print: async (bytes, name) => void jobs.push({ bytes, printer: name ?? null }), openDrawer: async () => undefined },
      resolvePrinter: async () => "raw-queue",
    });
    const reports: ShiftReport[] = [];
    const { db, controller, onLocalChange, at } = await setUp({
      printer: { printShiftReport: (report, options) => (reports.push(report), printer.printShiftReport(report, options)) },
    });
    expect(controller.getState().current).toBeNull();
    expect(await controller.open(10_000)).toEqual({ kind: "done", what: "opened" });
    const shift = controller.getState().current!.shift;
    at("2024-05-01T09:00:00.000Z");
    await createShopRepository(db, { tenantId: SHOP, deviceId: DEVICE }).recordSale(
      cashSale([saleLine({ qty: 1, unitPrice: 8_000 })], { shiftUid: shift.uid, payments: [{ method: "cash", amount: SAR(10_000) }] }),
    );
    expect(await controller.recordDrawerExpense({ title: "Ice", amount: 500, category: "", notes: "" })).toEqual({ kind: "done", what: "expense" });
    expect(controller.getState().current!.snapshot.expected).toBe(17_500);
    expect(await db.get(`SELECT "payment_method", "shift_uid", "staff_uid" FROM "expenses"`)).toEqual({ payment_method: "cash", shift_uid: shift.uid, staff_uid: "owner-1" });

    at("2024-05-01T17:00:00.000Z");
    expect(await controller.close({ counted: 16_900, note: "lost a note", breakdown: null })).toEqual({ kind: "done", what: "closed" });
    expect(controller.getState().current).toBeNull();
    expect(controller.getState().pending.map((s) => s.uid)).toEqual([shift.uid]);
    expect(onLocalChange).toHaveBeenCalledTimes(3);

    expect(await controller.print(shift.uid)).toEqual({ kind: "printed", outcome: "printed" });
    const [report] = reports;
    expect(report).toMatchObject({
      cashierName: "Huda",
      shiftNumber: shift.uid.slice(-8),
      expectedCash: { amount: 17_500, currency: "SAR" },
      countedCash: { amount: 16_900, currency: "SAR" },
      cashVariance: { amount: -600, currency: "SAR" },
      footerNote: null,
      store: { address: "Main St", taxNumber: null, country: "SA" },
    });
    expect(report!.labels.variance).toBe("Variance (short)");
    expect(report!.closeNotes).toContainEqual({ label: "Reason", value: "lost a note" });
    expect(jobs).toEqual([{ bytes: buildPrintJob({ kind: "shiftReport", report: report! }), printer: "raw-queue" }]);

    // A sale of the shift that reaches the till after the close shows on the next print.
    await createShopRepository(db, { tenantId: SHOP, deviceId: DEVICE }).recordSale(
      cashSale([saleLine({ qty: 1, unitPrice: 100 })], { shiftUid: shift.uid }),
    );
    await controller.print(shift.uid);
    expect(reports[1]!.footerNote).toBe("Documents arrived after the close");
  });

  it("answers each print outcome: not closed, no printer, failed", async () => {
    const { controller } = await setUp({ printer: { printShiftReport: async () => Promise.reject(new Error("queue refused")) } });
    await controller.open(0);
    const uid = controller.getState().current!.shift.uid;
    expect(await controller.print(uid)).toEqual({ kind: "printed", outcome: "not_closed" });
    await controller.close({ counted: 0, note: "", breakdown: null });
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    expect(await controller.print(uid)).toEqual({ kind: "printed", outcome: "failed" });
    vi.restoreAllMocks();

    const bare = await setUp();
    await bare.controller.open(0);
    const other = bare.controller.getState().current!.shift.uid;
    await bare.controller.close({ counted: 0, note: "", breakdown: null });
    expect(await bare.controller.print(other)).toEqual({ kind: "printed", outcome: "no_printer" });
  });

  it("closes the earliest of several open shifts first, and gives refusals as messages", async () => {
    const { db, controller } = await setUp();
    await insertRows(db, SHOP, "shifts", [
      { uid: "early", staff_uid: "x", status: "open", opened_at: "2024-05-01T06:00:00.000Z", device_uid: DEVICE, opening_cash: 300 },
      { uid: "late", staff_uid: "x", status: "open", opened_at: "2024-05-01T07:00:00.000Z", device_uid: DEVICE },
    ]);
    await controller.refresh();
    const state = controller.getState();
    expect([state.current?.shift.uid, state.closing?.shift.uid, state.closing?.snapshot.expected]).toEqual(["late", "early", 300]);
    expect(await controller.open(100)).toEqual({ kind: "refused", error: { code: "ALREADY_OPEN" } });
    expect(await controller.close({ counted: 1_000, note: " ", breakdown: null })).toEqual({ kind: "refused", error: { code: "REASON_REQUIRED" } });
    expect(await controller.close({ counted: 300, note: "", breakdown: null })).toEqual({ kind: "done", what: "closed" });
    expect(controller.getState().openShifts.map((s) => s.uid)).toEqual(["late"]);
  });

  it("shows a failed read as failed, and an unexpected write failure as failed", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { controller } = await setUp({ recordExpense: () => Promise.reject(new Error("disk full")) });
    await controller.open(1_000);
    expect(await controller.recordDrawerExpense({ title: "t", amount: 1, category: "", notes: "" })).toEqual({ kind: "failed" });
    const broken = createShiftsController({
      ...({} as ShiftsDeps),
      context: { db: { all: () => Promise.reject(new Error("gone")), get: () => Promise.reject(new Error("gone")) } as unknown as StatementDriver, tenantId: SHOP, deviceId: DEVICE, staffUid: null, currency: "SAR", now: () => new Date(), newId: () => "x" },
      staff: null,
    });
    await broken.refresh();
    expect(broken.getState().status).toBe("failed");
    vi.restoreAllMocks();
  });
});
