import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { freshShopDatabase } from "../testing/shop-fixture";
import { SAR } from "../testing/sale-fixture";
import { ExpenseRequestError, recordExpense, type ExpenseRequest } from "./expenses";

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
  ])("refuses %s and writes nothing", async (_, more) => {
    const db = await freshShopDatabase(replicas);
    await expect(recordExpense(db, context, { title: "t", amount: SAR(100), ...more })).rejects.toBeInstanceOf(ExpenseRequestError);
    expect([...(await db.all(`SELECT "uid" FROM "expenses"`)), ...(await db.all(`SELECT "uid" FROM "outbox"`))]).toEqual([]);
  });
});
