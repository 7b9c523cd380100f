import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { freshShopDatabase } from "../testing/shop-fixture";
import { SAR } from "../testing/sale-fixture";
import { expectNewestEventsCarryRows } from "../testing/store-fixture";
import { ExpenseRequestError, listExpenses, recordExpense, updateExpense, type ExpenseRequest } from "./expenses";
import { softDeleteRow } from "./store-writes";

const context = { tenantId: "shop-1", deviceId: "till-1", now: () => new Date("2024-05-01T10:00:00.000Z") };

describe.skipIf(!(await replicaDoorsReady()))("recording an expense through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  it("writes the expense and one insert event carrying it", async () => {
    const db = await freshShopDatabase(replicas);
    const { uid } = await recordExpense(db, context, {
      title: " Water ",
      amount: SAR(500),
      category: "supplies",
      paymentMethod: "cash",
      notes: "  ",
      date: "2024-04-30",
      shiftUid: "s1",
      staffUid: "st1",
    });
    const [row] = await db.all(`SELECT * FROM "expenses"`);
    expect(row).toMatchObject({
      uid,
      tenant_id: "shop-1",
      title: "Water",
      amount: 500,
      currency: "SAR",
      category: "supplies",
      payment_method: "cash",
      notes: null,
      shift_uid: "s1",
      staff_uid: "st1",
      expense_date: "2024-04-30",
      branch_uid: "shop-1",
      created_at: "2024-05-01T10:00:00.000Z",
    });
    const events = await db.all<{ action: string; row_uid: string; payload: string }>(`SELECT * FROM "outbox"`);
    expect(events.map((e) => [e.action, e.row_uid])).toEqual([["insert", uid]]);
    expect({ ...row, ...JSON.parse(events[0]!.payload) }).toEqual(row);
  });

  it.each<[string, Partial<ExpenseRequest>]>([
    ["a blank title", { title: "   " }],
    ["a title too long", { title: "x".repeat(501) }],
    ["a zero amount", { amount: SAR(0) }],
    ["a fractional amount", { amount: SAR(1.5) }],
    ["a date that is no day", { date: "tomorrow" }],
    ["notes too long", { notes: "n".repeat(501) }],
    ["a recurrence that is no interval", { recurrence: "hourly" as "weekly" }],
  ])("refuses %s and writes nothing", async (_, more) => {
    const db = await freshShopDatabase(replicas);
    await expect(recordExpense(db, context, { title: "t", amount: SAR(100), ...more })).rejects.toBeInstanceOf(ExpenseRequestError);
    expect([...(await db.all(`SELECT "uid" FROM "expenses"`)), ...(await db.all(`SELECT "uid" FROM "outbox"`))]).toEqual([]);
  });

  it("edits and soft-deletes an expense with the staff stamps, keeping its shift; lists a period and category", async () => {
    const db = await freshShopDatabase(replicas);
    const staffContext = { ...context, staffUid: "st-2" };
    const rent = await recordExpense(db, context, { title: "Rent", amount: SAR(100_000), category: "rent", date: "2024-04-01", shiftUid: "s1", staffUid: "st1" });
    const water = await recordExpense(db, context, { title: "Water", amount: SAR(500), category: "bills", date: "2024-04-15" });
    await recordExpense(db, context, { title: "Old", amount: SAR(700), category: "bills", date: "2024-03-31" });
    expect(await updateExpense(db, staffContext, rent.uid, { title: "Rent", amount: SAR(90_000), category: "rent", date: "2024-04-02", recurrence: "monthly" })).toBe(true);
    expect(await db.get(`SELECT * FROM "expenses" WHERE "uid" = ?`, [rent.uid])).toMatchObject({
      amount: 90_000, expense_date: "2024-04-02", is_recurring: 1, recurrence_interval: "monthly", shift_uid: "s1", staff_uid: "st1", updated_by_staff_uid: "st-2",
    });
    const april = { from: "2024-04-01", to: "2024-04-30", category: null };
    expect((await listExpenses(db, "shop-1", april)).map((row) => row.title)).toEqual(["Water", "Rent"]);
    expect((await listExpenses(db, "shop-1", { ...april, category: "bills" })).map((row) => row.uid)).toEqual([water.uid]);
    expect(await softDeleteRow(db, staffContext, "expenses", water.uid)).toBe(true);
    expect(await db.get(`SELECT "deleted_by_staff_uid" FROM "expenses" WHERE "uid" = ?`, [water.uid])).toEqual({ deleted_by_staff_uid: "st-2" });
    expect((await listExpenses(db, "shop-1", april)).map((row) => row.title)).toEqual(["Rent"]);
    expect(await updateExpense(db, staffContext, water.uid, { title: "Water", amount: SAR(1) })).toBe(false);
    await expectNewestEventsCarryRows(db, ["expenses"]);
  });
});
