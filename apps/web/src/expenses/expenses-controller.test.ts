import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { recordExpense } from "../local-db/repository/expenses";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import type { Row } from "../local-db/statement-driver";
import { expenseTotals } from "./expense-totals";
import { PAGE, createExpensesController, type ExpenseInput } from "./expenses-controller";
import { OPEN_GUARD } from "../staff/guard-testing";

const SHOP = "shop-1";
const input = (more: Partial<ExpenseInput> = {}): ExpenseInput => ({
  title: "Water",
  amount: 500,
  category: "bills",
  paymentMethod: "card",
  fromDrawer: false,
  date: "2024-05-03",
  notes: "",
  recurrence: null,
  ...more,
});

describe("expense totals from the period's sums per category", () => {
  it.each<[string, Row[], { total: number; count: number; byCategory: [string, number][]; impaired: number }]>([
    ["largest first, the uncategorised as empty", [{ category: "bills", count: 2, sum: 750, impaired: 0 }, { category: "rent", count: 1, sum: 9000, impaired: 0 }, { category: "", count: 1, sum: 100, impaired: 0 }],
      { total: 9850, count: 4, byCategory: [["rent", 9000], ["bills", 750], ["", 100]], impaired: 0 }],
    ["amounts that are no whole number left out and counted", [{ category: "bills", count: 3, sum: 750, impaired: 1 }], { total: 750, count: 3, byCategory: [["bills", 750]], impaired: 1 }],
    ["a sum past what a number holds exactly marks its category impaired", [{ category: "rent", count: 2, sum: 2 ** 60, impaired: 0 }, { category: "bills", count: 1, sum: 5, impaired: 0 }],
      { total: 5, count: 3, byCategory: [["bills", 5]], impaired: 2 }],
    ["a damaged sum row", [{ category: null, count: "x", sum: -4, impaired: null }], { total: 0, count: 0, byCategory: [], impaired: 0 }],
  ])("%s", (_, sums, expected) => expect(expenseTotals(sums)).toEqual(expected));
});

describe.skipIf(!(await replicaDoorsReady()))("the expenses controller through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  async function setup(shift: string | null) {
    const db = await freshShopDatabase(replicas);
    const context = { tenantId: SHOP, deviceId: "till-1", staffUid: "st-1", now: () => new Date("2024-05-10T10:00:00Z") };
    const controller = createExpensesController({
      db,
      context,
      guard: OPEN_GUARD,
      currency: "SAR",
      recordExpense: (expense) => recordExpense(db, context, expense),
      currentShift: async () => shift,
    });
    await controller.refresh();
    return { db, controller };
  }

  it("records a drawer expense into the open shift in cash, and refuses one without a shift", async () => {
    const { db, controller } = await setup(null);
    expect(controller.getState().period).toEqual({ from: "2024-05-01", to: "2024-05-10", category: null });
    expect(await controller.record(input({ fromDrawer: true }))).toEqual({ kind: "refused", reason: "NO_OPEN_SHIFT" });
    expect(await db.all(`SELECT "uid" FROM "expenses"`)).toEqual([]);
    const open = await setup("shift-1");
    expect(await open.controller.record(input({ fromDrawer: true, recurrence: "monthly" }))).toEqual({ kind: "recorded" });
    expect(await open.db.get(`SELECT "shift_uid", "payment_method", "staff_uid", "recurrence_interval" FROM "expenses"`)).toEqual({
      shift_uid: "shift-1",
      payment_method: "cash",
      staff_uid: "st-1",
      recurrence_interval: "monthly",
    });
    expect(open.controller.getState().totals.total).toBe(500);
  });

  it("edits, deletes and filters by period and category; a bad amount is refused", async () => {
    const { controller } = await setup(null);
    await controller.record(input());
    await controller.record(input({ title: "Rent", amount: 90_000, category: "rent", date: "2024-04-30" }));
    expect(controller.getState().rows.map((r) => r.title)).toEqual(["Water"]);
    await controller.setPeriod({ from: "2024-04-01", to: "2024-05-31", category: "rent" });
    const [rent] = controller.getState().rows;
    expect(await controller.update(String(rent!.uid), input({ title: "Rent", amount: 95_000, category: "rent" }))).toEqual({ kind: "updated" });
    await controller.setPeriod({ from: "2024-04-01", to: "2024-05-31", category: null });
    expect(controller.getState().totals).toMatchObject({ total: 95_500 });
    expect(await controller.update(String(rent!.uid), input({ amount: 0 }))).toEqual({ kind: "refused", reason: "INVALID" });
    expect(await controller.remove(String(rent!.uid))).toEqual({ kind: "deleted" });
    expect(controller.getState().totals.total).toBe(500);
    expect(await controller.remove(String(rent!.uid))).toEqual({ kind: "refused", reason: "NOT_FOUND" });
  });

  it("totals the whole period whatever the list shows, and pages through every expense", async () => {
    const { db, controller } = await setup(null);
    const many = Array.from({ length: PAGE + 5 }, (_, i) => ({ uid: `e-${String(i).padStart(3, "0")}`, title: `E${i}`, amount: 100, category: i % 2 ? "bills" : "rent", expense_date: "2024-05-02" }));
    await insertRows(db, SHOP, "expenses", many);
    await controller.refresh();
    expect(controller.getState().rows).toHaveLength(PAGE);
    expect(controller.getState().totals).toMatchObject({ total: 100 * (PAGE + 5), count: PAGE + 5 });
    await controller.showMore();
    expect(controller.getState().rows).toHaveLength(PAGE + 5);
    await controller.setPeriod({ from: "2024-05-01", to: "2024-05-31", category: "bills" });
    expect(controller.getState()).toMatchObject({ shown: PAGE, totals: { count: (PAGE + 5 - 1) / 2 } });
  });
});
