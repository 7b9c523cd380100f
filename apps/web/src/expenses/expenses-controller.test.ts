import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { recordExpense } from "../local-db/repository/expenses";
import { freshShopDatabase } from "../local-db/testing/shop-fixture";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { expenseTotals } from "./expense-totals";
import { createExpensesController, type ExpenseInput } from "./expenses-controller";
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

describe("expense totals", () => {
  it("sum per category, largest first, leaving out amounts that are no whole number", () => {
    expect(
      expenseTotals([
        { amount: 500, category: "bills" },
        { amount: 9000, category: "rent" },
        { amount: 250, category: "bills" },
        { amount: 100, category: null },
        { amount: 1.5, category: "bills" },
        { amount: "12", category: "bills" },
      ]),
    ).toEqual({ total: 9850, byCategory: [["rent", 9000], ["bills", 750], ["", 100]], impaired: 2 });
  });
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
});
