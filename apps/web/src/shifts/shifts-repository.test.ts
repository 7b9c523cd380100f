import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createShopRepository } from "../local-db/repository/shop-repository";
import type { Row, StatementDriver } from "../local-db/statement-driver";
import { cashSale, saleLine, SAR } from "../local-db/testing/sale-fixture";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import { type Currency } from "../common/money";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import type { ShiftContext } from "./shift-context";
import {
  approveShiftVariance,
  closeShift,
  currentShift,
  openShift,
  openShifts,
  pendingApprovals,
  shiftByUid,
  shiftHistory,
  shiftReport,
  shiftSnapshot,
} from "./shifts-repository";
import type { ShiftView } from "./shift-view";

const SHOP = "shop-1";
const DEVICE = "till-1";
const OPENED = "2024-05-01T08:00:00.000Z";

function attestation(staffUid: string, issuedAt: string, hours = 8): string {
  const iat = Date.parse(issuedAt) / 1000;
  const claims = { typ: "staff_attestation", ten: SHOP, dev: DEVICE, stf: staffUid, ses: `ses-${staffUid}`, iat, exp: iat + hours * 3600 };
  return `h.${Buffer.from(JSON.stringify(claims)).toString("base64url")}.s`;
}

describe.skipIf(!(await replicaDoorsReady()))("shifts through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  interface Till {
    db: StatementDriver;
    context: ShiftContext;
    at(time: string): void;
    as(staffUid: string | null): ShiftContext;
  }

  async function till(settings: Record<string, string> = {}, currency: Currency = "SAR"): Promise<Till> {
    const db = await freshShopDatabase(replicas);
    await insertRows(
      db,
      SHOP,
      "store_settings",
      Object.entries(settings).map(([key, value]) => ({ uid: `set-${key}`, key, value })),
    );
    let now = new Date(OPENED);
    let ids = 0;
    const base = { db, tenantId: SHOP, deviceId: DEVICE, currency, now: () => now, newId: () => `id-${String(++ids).padStart(6, "0")}` };
    return {
      db,
      context: { ...base, staffUid: "owner-1" },
      at(time) {
        now = new Date(time);
      },
      as: (staffUid) => ({ ...base, staffUid }),
    };
  }

  async function opened(t: Till, float = 10_000): Promise<ShiftView> {
    const result = await openShift(t.context, { amount: float, currency: t.context.currency }, "owner");
    if (!result.ok) throw new Error(result.error.code);
    return result.value;
  }

  const sell = (t: Till, shiftUid: string | null, total: number, payments: { method: string; amount: number }[], more = {}) =>
    createShopRepository(t.db, { tenantId: SHOP, deviceId: DEVICE }).recordSale(
      cashSale([saleLine({ qty: 1, unitPrice: total })], {
        shiftUid,
        payments: payments.map((p) => ({ method: p.method, amount: SAR(p.amount) })),
        ...more,
      }),
    );

  const everything = async (db: StatementDriver): Promise<Record<string, Row[]>> => ({
    shifts: await db.all(`SELECT * FROM "shifts" ORDER BY "uid"`),
    outbox: await db.all(`SELECT * FROM "outbox" ORDER BY "seq"`),
  });

  it("sums the drawer of the worked example and closes it balanced, with one event per write", async () => {
    const t = await till();
    const shift = await opened(t);
    t.at("2024-05-01T09:00:00.000Z");
    await sell(t, shift.uid, 8_000, [{ method: "cash", amount: 10_000 }]);
    await sell(t, shift.uid, 5_000, [{ method: "mada", amount: 5_000 }]);
    await insertRows(t.db, SHOP, "returns", [
      { uid: "r1", invoice_uid: "x", total: 1_000, refund_method: "cash", currency: "SAR", shift_uid: shift.uid },
    ]);
    await createShopRepository(t.db, { tenantId: SHOP, deviceId: DEVICE }).recordExpense({
      title: "Water",
      amount: SAR(500),
      paymentMethod: "cash",
      shiftUid: shift.uid,
    });

    const snapshot = await shiftSnapshot(t.context, shift);
    expect(snapshot.movements).toEqual({
      openingCash: 10_000,
      cashSales: 10_000,
      cashReceipts: 0,
      changeGiven: 2_000,
      cashRefunds: 1_000,
      cashExpenses: 500,
      cashPayouts: 0,
    });
    expect(snapshot.expected).toBe(16_500);
    expect(snapshot.totals).toEqual({ salesTotal: 13_000, invoiceCount: 2, returnsTotal: 1_000, expensesTotal: 500 });

    t.at("2024-05-01T17:00:00.000Z");
    const closed = await closeShift(t.context, { shift, countedCash: SAR(16_500), actorRole: "owner" });
    expect(closed.ok && closed.value.expected).toBe(16_500);
    const row = await shiftByUid(t.context, shift.uid);
    expect(row).toMatchObject({
      status: "closed",
      closingCash: 16_500,
      expectedCash: 16_500,
      totalSales: 13_000,
      totalInvoices: 2,
      closedByStaffUid: "owner-1",
      closedAt: "2024-05-01T17:00:00.000Z",
      varianceNote: null,
    });
    const report = await shiftReport(t.context, shift.uid);
    expect(report.ok && report.figures.variance).toEqual({ amount: 0, absolute: 0, status: "balanced" });

    const events = await t.db.all<{ action: string; payload: string }>(
      `SELECT "action", "payload" FROM "outbox" WHERE "table_name" = 'shifts' ORDER BY "seq"`,
    );
    expect(events.map((e) => e.action)).toEqual(["insert", "update"]);
    const [stored] = await t.db.all(`SELECT * FROM "shifts"`);
    expect(JSON.parse(events[1]!.payload)).toEqual(stored);
    const expense = await t.db.all(`SELECT "table_name" FROM "outbox" WHERE "table_name" = 'expenses'`);
    expect(expense).toHaveLength(1);
  });

  it("opens one shift per till, for an owner or manager with a signed-in staff member and a sound float", async () => {
    const t = await till();
    const cases: [string, ShiftContext, { amount: number; currency: Currency }, string | null, string][] = [
      ["no one signed in", t.as(null), SAR(100), "owner", "NO_STAFF"],
      ["a cashier", t.context, SAR(100), "cashier", "NOT_PERMITTED"],
      ["another currency", t.context, { amount: 100, currency: "EGP" }, "owner", "CURRENCY_MISMATCH"],
      ["a negative float", t.context, SAR(-1), "manager", "NEGATIVE_CASH"],
      ["a fractional float", t.context, SAR(0.5), "manager", "NEGATIVE_CASH"],
    ];
    for (const [name, context, float, role, code] of cases) {
      const result = await openShift(context, float, role);
      expect(result.ok ? "opened" : result.error.code, name).toBe(code);
    }
    expect(await everything(t.db)).toEqual({ shifts: [], outbox: [] });

    const first = await opened(t);
    expect(first).toMatchObject({ status: "open", openingCash: 10_000, deviceUid: DEVICE, staffUid: "owner-1", openedAt: OPENED });
    const before = await everything(t.db);
    const again = await openShift(t.context, SAR(0), "manager");
    expect(again.ok ? "opened" : again.error.code).toBe("ALREADY_OPEN");
    expect(await everything(t.db)).toEqual(before);
    expect((await t.db.get(`SELECT "branch_uid" FROM "shifts"`))?.branch_uid).toBe(SHOP);
  });

  it("marks the earliest of several open shifts and reads the newest as current", async () => {
    const t = await till();
    await insertRows(t.db, SHOP, "shifts", [
      { uid: "s-late", staff_uid: "a", status: "open", opened_at: "2024-05-01T09:00:00.000Z", device_uid: DEVICE },
      { uid: "s-early", staff_uid: "a", status: "open", opened_at: "2024-05-01T07:00:00.000Z", device_uid: null },
      { uid: "s-other", staff_uid: "a", status: "open", opened_at: "2024-05-01T10:00:00.000Z", device_uid: "till-2" },
      { uid: "s-gone", staff_uid: "a", status: "open", opened_at: "2024-05-01T11:00:00.000Z", device_uid: DEVICE, deleted_at: OPENED },
    ]);
    expect((await openShifts(t.context)).map((s) => s.uid)).toEqual(["s-early", "s-late"]);
    expect((await currentShift(t.context))?.uid).toBe("s-late");
  });

  it("counts a return without a shift made while it was open, not one made after its close", async () => {
    const t = await till();
    const shift = await opened(t);
    await insertRows(t.db, SHOP, "returns", [
      { uid: "r-in", invoice_uid: "x", total: 300, currency: "SAR", created_at: "2024-05-01T08:01:00.000Z" },
      { uid: "r-before", invoice_uid: "x", total: 7, currency: "SAR", created_at: "2024-05-01T07:59:00.000Z" },
      { uid: "r-card", invoice_uid: "x", total: 50, refund_method: "card", currency: "SAR", created_at: "2024-05-01T09:00:00.000Z" },
    ]);
    const live = await shiftSnapshot(t.context, shift);
    expect([live.totals.returnsTotal, live.movements.cashRefunds]).toEqual([350, 300]);
    t.at("2024-05-01T12:00:00.000Z");
    const closed = await closeShift(t.context, { shift, countedCash: SAR(9_700), actorRole: "manager" });
    expect(closed.ok).toBe(true);
    await insertRows(t.db, SHOP, "returns", [
      { uid: "r-after", invoice_uid: "x", total: 900, currency: "SAR", created_at: "2024-05-01T12:01:00.000Z" },
    ]);
    const after = await shiftSnapshot(t.context, (await shiftByUid(t.context, shift.uid))!);
    expect(after.totals.returnsTotal).toBe(350);
  });

  // Variance cases: close with a count, then approve as someone.
  const varianceCases: {
    name: string;
    currency: Currency;
    settings?: Record<string, string>;
    counted: number;
    note?: string;
    close: string;
    approver?: { uid: string; role: string; attested: boolean };
    approve?: string;
  }[] = [
    { name: "SAR short 5.00", currency: "SAR", counted: 9_500, close: "not_required" },
    { name: "SAR short 5.01 without reason", currency: "SAR", counted: 9_499, close: "REASON_REQUIRED" },
    {
      name: "SAR short 5.01, cashier with attestation",
      currency: "SAR", counted: 9_499, note: "  miscount ", close: "pending_approval",
      approver: { uid: "cash-1", role: "cashier", attested: true }, approve: "NOT_PERMITTED",
    },
    {
      name: "SAR short 5.01, manager offline",
      currency: "SAR", counted: 9_499, note: "x", close: "pending_approval",
      approver: { uid: "man-1", role: "manager", attested: false }, approve: "NEEDS_ONLINE_APPROVER",
    },
    {
      name: "SAR short 5.01, manager online",
      currency: "SAR", counted: 9_499, note: "x", close: "pending_approval",
      approver: { uid: "man-1", role: "manager", attested: true }, approve: "approved",
    },
    {
      name: "SAR within limit",
      currency: "SAR", counted: 10_100, close: "not_required",
      approver: { uid: "man-1", role: "manager", attested: true }, approve: "WITHIN_LIMIT",
    },
    { name: "EGP over 20.00", currency: "EGP", counted: 12_000, close: "not_required" },
    { name: "EGP over 20.01", currency: "EGP", counted: 12_001, close: "REASON_REQUIRED" },
    {
      name: "EGP over 20.01 with reason, manager online",
      currency: "EGP", counted: 12_001, note: "tip", close: "pending_approval",
      approver: { uid: "man-1", role: "manager", attested: true }, approve: "approved",
    },
    { name: "SAR threshold set to 0", currency: "SAR", settings: { "shifts.variance_threshold_minor": "0" }, counted: 9_999, close: "REASON_REQUIRED" },
    { name: "SAR threshold empty text", currency: "SAR", settings: { "shifts.variance_threshold_minor": "" }, counted: 9_500, close: "not_required" },
  ];

  it.each(varianceCases)("variance: $name", async ({ currency, settings, counted, note, close, approver, approve }) => {
    const t = await till(settings, currency);
    const shift = await opened(t);
    const before = await everything(t.db);
    t.at("2024-05-01T16:00:00.000Z");
    const closed = await closeShift(t.context, { shift, countedCash: { amount: counted, currency }, actorRole: "manager", varianceNote: note });
    if (!closed.ok) {
      expect(closed.error.code).toBe(close);
      expect(await everything(t.db)).toEqual(before);
      return;
    }
    expect((await pendingApprovals(t.context)) > 0 ? "pending_approval" : "not_required").toBe(close);
    if (note !== undefined) expect(closed.value.varianceNote).toBe(note.trim());
    if (!approver) return;

    t.at("2024-05-01T17:00:00.000Z");
    // A stale attestation and tokens that do not parse never count.
    const stale = [attestation(approver.uid, "2024-04-30T08:00:00.000Z"), "not-a-token", "a.%%%.b", ""];
    const tokens = approver.attested ? [...stale, attestation(approver.uid, "2024-05-01T16:30:00.000Z")] : stale;
    const closedState = await everything(t.db);
    const result = await approveShiftVariance(t.as(approver.uid), shift.uid, { role: approver.role, attestations: tokens });
    expect(result.ok ? "approved" : result.error.code).toBe(approve);
    if (!result.ok) {
      expect(await everything(t.db)).toEqual(closedState);
      return;
    }
    expect(await shiftByUid(t.context, shift.uid)).toMatchObject({ approvedByStaffUid: approver.uid, approvedAt: "2024-05-01T17:00:00.000Z" });
    expect(await pendingApprovals(t.context)).toBe(0);
    const second = await approveShiftVariance(t.as(approver.uid), shift.uid, { role: approver.role, attestations: tokens });
    expect(second.ok ? "approved" : second.error.code).toBe("ALREADY_APPROVED");
  });

  it("refuses to approve an open or missing shift, and without anyone signed in", async () => {
    const t = await till();
    const shift = await opened(t);
    const token = [attestation("owner-1", OPENED)];
    for (const [context, uid, code] of [
      [t.context, shift.uid, "NOT_CLOSED"],
      [t.context, "nope", "NOT_CLOSED"],
      [t.as(null), shift.uid, "NO_STAFF"],
    ] as const) {
      const result = await approveShiftVariance(context, uid, { role: "owner", attestations: token });
      expect(result.ok ? "approved" : result.error.code).toBe(code);
    }
  });

  it.each<{ name: string; breakdown: Record<string, number>; counted: number; result: string }>([
    { name: "two 500s and three 100s for 13.00", breakdown: { "500": 2, "100": 3 }, counted: 1_300, result: "closed" },
    { name: "a denomination of 2.5", breakdown: { "2.5": 4, "100": 13 }, counted: 1_310, result: "BREAKDOWN_INVALID" },
    { name: "pieces adding to 12.00 for 13.00", breakdown: { "500": 2, "100": 2 }, counted: 1_300, result: "BREAKDOWN_INVALID" },
    { name: "a negative count", breakdown: { "500": 3, "100": -2 }, counted: 1_300, result: "BREAKDOWN_INVALID" },
    { name: "a fractional count", breakdown: { "100": 12.5, "50": 1 }, counted: 1_300, result: "BREAKDOWN_INVALID" },
    { name: "a zero denomination", breakdown: { "0": 5, "100": 13 }, counted: 1_300, result: "BREAKDOWN_INVALID" },
  ])("breakdown: $name", async ({ breakdown, counted, result }) => {
    const t = await till({ "shifts.variance_threshold_minor": "100000" });
    const shift = await opened(t, 1_300);
    const before = await everything(t.db);
    const closed = await closeShift(t.context, { shift, countedCash: SAR(counted), actorRole: "owner", countBreakdown: breakdown });
    expect(closed.ok ? "closed" : closed.error.code).toBe(result);
    if (closed.ok) expect((await shiftByUid(t.context, shift.uid))?.countBreakdown).toEqual(breakdown);
    else expect(await everything(t.db)).toEqual(before);
  });

  it("will not close while carts are parked on this till, and says how many", async () => {
    const t = await till();
    const shift = await opened(t);
    await insertRows(t.db, SHOP, "held_orders", [
      { uid: "h1", cart: "{}", device_uid: DEVICE },
      { uid: "h2", cart: "{}", device_uid: "till-2" },
    ]);
    await t.db.run(`INSERT INTO "meta" ("key", "value") VALUES ('sales:held_orders', ?)`, [JSON.stringify({ orders: [{}, {}] })]);
    const before = await everything(t.db);
    const closed = await closeShift(t.context, { shift, countedCash: SAR(10_000), actorRole: "owner" });
    expect(closed.ok ? null : closed.error).toEqual({ code: "CART_HELD", heldCarts: 3 });
    expect(await everything(t.db)).toEqual(before);

    await t.db.run(`UPDATE "meta" SET "value" = 'not json' WHERE "key" = 'sales:held_orders'`);
    await t.db.run(`UPDATE "held_orders" SET "deleted_at" = ?`, [OPENED]);
    expect((await closeShift(t.context, { shift, countedCash: SAR(10_000), actorRole: "owner" })).ok).toBe(true);
  });

  it("refuses a close by role, currency, amount or a shift already closed, writing nothing", async () => {
    const t = await till();
    const shift = await opened(t);
    const before = await everything(t.db);
    for (const [request, code] of [
      [{ shift, countedCash: SAR(10_000), actorRole: "cashier" }, "NOT_PERMITTED"],
      [{ shift, countedCash: { amount: 10_000, currency: "EGP" as const }, actorRole: "owner" }, "CURRENCY_MISMATCH"],
      [{ shift, countedCash: SAR(-5), actorRole: "owner" }, "NEGATIVE_CASH"],
      [{ shift: { ...shift, status: "closed" as const }, countedCash: SAR(10_000), actorRole: "owner" }, "NO_OPEN_SHIFT"],
    ] as const) {
      const closed = await closeShift(t.context, request);
      expect(closed.ok ? "closed" : closed.error.code).toBe(code);
    }
    expect(await everything(t.db)).toEqual(before);
  });

  it("lets one of two closes at once win; the other and a till that pulled the close get NO_OPEN_SHIFT", async () => {
    const t = await till();
    const shift = await opened(t);
    const close = () => closeShift(t.context, { shift, countedCash: SAR(10_000), actorRole: "owner" });
    const answers = await Promise.all([close(), close()]);
    expect(answers.map((a) => (a.ok ? "closed" : a.error.code)).sort()).toEqual(["NO_OPEN_SHIFT", "closed"]);
    expect(await t.db.all(`SELECT "action" FROM "outbox" WHERE "table_name" = 'shifts'`)).toHaveLength(2);

    // Another till closed a shared shift; the row arrived by sync while this till still shows it open.
    const u = await till();
    const shared = await opened(u);
    await u.db.run(`UPDATE "shifts" SET "status" = 'closed', "closing_cash" = 1, "expected_cash" = 1 WHERE "uid" = ?`, [shared.uid]);
    const before = await everything(u.db);
    const late = await closeShift(u.context, { shift: shared, countedCash: SAR(10_000), actorRole: "owner" });
    expect(late.ok ? "closed" : late.error.code).toBe("NO_OPEN_SHIFT");
    expect(await everything(u.db)).toEqual(before);
  });

  it("reports the tax inside an inclusive sale, and notes documents that arrived after the close", async () => {
    const t = await till({ "store.tax_inclusive": "true", "store.tax_rate_percent": "15" });
    const shift = await opened(t, 0);
    await sell(t, shift.uid, 11_500, [{ method: "cash", amount: 11_500 }]);
    await sell(t, shift.uid, 2_000, [{ method: "card", amount: 2_000 }], { tax: SAR(0), status: "voided" });
    t.at("2024-05-01T12:00:00.000Z");
    expect((await closeShift(t.context, { shift, countedCash: SAR(11_500), actorRole: "owner" })).ok).toBe(true);
    const report = await shiftReport(t.context, shift.uid);
    if (!report.ok) throw new Error(report.error);
    expect(report.figures).toMatchObject({
      shiftNumber: shift.uid.slice(-8),
      salesCount: 1,
      grossSales: 11_500,
      tax: 1_500,
      netSales: 11_500,
      payments: [{ method: "cash", count: 1, amount: 11_500 }],
      cashIn: 11_500,
      changedAfterClose: false,
    });
    await sell(t, shift.uid, 1_000, [{ method: "cash", amount: 1_000 }]);
    const later = await shiftReport(t.context, shift.uid);
    expect(later.ok && later.figures.changedAfterClose).toBe(true);
    expect(later.ok && later.figures.grossSales).toBe(11_500);

    const open = await opened(t);
    expect(await shiftReport(t.context, open.uid)).toEqual({ ok: false, error: "shift_not_closed" });
  });

  it("shows history newest first with live figures of open shifts, and only a cashier's own shifts", async () => {
    const t = await till();
    await insertRows(t.db, SHOP, "shifts", [
      { uid: "old", staff_uid: "cash-1", status: "closed", opened_at: "2024-04-01T08:00:00.000Z", total_sales: 700, total_invoices: 3 },
      { uid: "other", staff_uid: "cash-2", status: "closed", opened_at: "2024-04-02T08:00:00.000Z" },
      { uid: "now", staff_uid: "cash-1", status: "open", opened_at: "2024-05-01T08:00:00.000Z", device_uid: "till-2" },
    ]);
    await sell(t, "now", 400, [{ method: "cash", amount: 400 }]);
    const all = await shiftHistory(t.context, { reader: { uid: "man-1", role: "manager" } });
    expect(all.ownOnly).toBe(false);
    expect(all.shifts.map((s) => [s.uid, s.totalSales, s.totalInvoices])).toEqual([
      ["now", 400, 1],
      ["other", 0, 0],
      ["old", 700, 3],
    ]);
    const own = await shiftHistory(t.context, { reader: { uid: "cash-1", role: "cashier" } });
    expect([own.ownOnly, own.shifts.map((s) => s.uid)]).toEqual([true, ["now", "old"]]);
    const april = await shiftHistory(t.context, { from: "2024-04-02T00:00:00.000Z", toExclusive: "2024-05-01T00:00:00.000Z", limit: 5 });
    expect(april.shifts.map((s) => s.uid)).toEqual(["other"]);
    // A page says how many there are to see beyond it.
    const page = await shiftHistory(t.context, { reader: { uid: "cash-1", role: "cashier" }, limit: 1 });
    expect([page.shifts.map((s) => s.uid), page.total]).toEqual([["now"], 2]);
  });

  it("sets aside a damaged shift row and fails a damaged figure by name", async () => {
    const t = await till();
    await insertRows(t.db, SHOP, "shifts", [
      { uid: "bad", staff_uid: "a", status: "open", opened_at: "2024-05-01T09:00:00.000Z", opening_cash: "lots", device_uid: DEVICE },
      { uid: "good", staff_uid: "a", status: "open", opened_at: "2024-05-01T07:00:00.000Z", device_uid: DEVICE, count_breakdown: "[1]" },
    ]);
    const shifts = await openShifts(t.context);
    expect(shifts.map((s) => [s.uid, s.countBreakdown])).toEqual([["good", null]]);
    await insertRows(t.db, SHOP, "expenses", [{ uid: "e", title: "t", amount: 10.5, currency: "SAR", shift_uid: "good", expense_date: "2024-05-01" }]);
    await expect(shiftSnapshot(t.context, shifts[0]!)).rejects.toThrow(/expenses of shift good/);
  });
});
