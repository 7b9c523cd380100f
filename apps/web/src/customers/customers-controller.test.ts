import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { PAGE, createCustomersController } from "./customers-controller";
import { OPEN_GUARD } from "../staff/guard-testing";

const SHOP = "shop-1";

describe.skipIf(!(await replicaDoorsReady()))("the customers controller through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  async function setup(shift: string | null) {
    const db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "pos_customers", [{ uid: "c1", name: "سالم", phone: "0550" }, { uid: "c2", name: "نورة", phone: "0560" }]);
    await insertRows(db, SHOP, "vouchers", [
      { uid: "v0", voucher_number: "RCV-0", type: "receipt", amount: 100, currency: "SAR", category: "customer_payment", party_type: "customer", party_uid: "c1" },
    ]);
    // c1 bought 11.00 on account and paid 1.00; c2 bought 8.00 on account.
    await insertRows(db, SHOP, "invoices", [
      { uid: "i1", invoice_number: "N1", total: 1100, currency: "SAR", customer_uid: "c1", sold_at: "2024-05-01T09:00:00.000Z" },
      { uid: "i2", invoice_number: "N2", total: 800, currency: "SAR", customer_uid: "c2", sold_at: "2024-05-01T09:00:00.000Z" },
    ]);
    await insertRows(db, SHOP, "invoice_payments", [
      { uid: "p1", invoice_uid: "i1", method: "deferred", amount: 1100 },
      { uid: "p2", invoice_uid: "i2", method: "deferred", amount: 800 },
    ]);
    let changes = 0;
    const controller = createCustomersController({
      db,
      context: { tenantId: SHOP, deviceId: "till-1", staffUid: "st-1" },
      guard: OPEN_GUARD,
      currency: "SAR",
      currentShift: async () => shift,
      onLocalChange: () => changes++,
    });
    await controller.refresh();
    return { db, controller, changes: () => changes };
  }

  it("lists customers with their figures, and a cash payment needs the open shift", async () => {
    const { db, controller, changes } = await setup(null);
    expect(controller.getState().customers.map((c) => [c.row.uid, c.figures?.owed])).toEqual([["c1", 1000], ["c2", 800]]);
    expect(await controller.takePayment("c2", 500, "cash")).toEqual({ kind: "refused", refusal: "NO_OPEN_SHIFT" });
    expect(await db.all(`SELECT "uid" FROM "vouchers" WHERE "party_uid" = 'c2'`)).toEqual([]);
    // A payment on account settles what is owed, never more.
    expect(await controller.takePayment("c2", 801, "card")).toEqual({ kind: "refused", refusal: "ABOVE_OWED" });
    const paid = await controller.takePayment("c2", 500, "card");
    expect(paid).toMatchObject({ kind: "paid", voucherNumber: expect.stringMatching(/^RCV-[0-9A-Z]{8}$/) });
    expect(controller.getState().customers.find((c) => c.row.uid === "c2")?.figures?.owed).toBe(300);
    expect(await controller.takePayment("c2", 301, "card")).toEqual({ kind: "refused", refusal: "ABOVE_OWED" });
    expect(changes()).toBe(1);
  });

  it("puts a cash payment into this till's open shift and shows the open customer's figures afresh", async () => {
    const { db, controller } = await setup("shift-9");
    await controller.open("c1");
    expect(controller.getState().open?.item?.figures?.owed).toBe(1000);
    await controller.takePayment("c1", 250, "cash");
    expect(await db.get(`SELECT "shift_uid", "payment_method" FROM "vouchers" WHERE "uid" <> 'v0'`)).toEqual({ shift_uid: "shift-9", payment_method: "cash" });
    expect(controller.getState().open?.item?.figures?.owed).toBe(750);
  });

  it("says how many invoices a customer has and pages through their history, keeping the pages read after a write", async () => {
    const { db, controller } = await setup("shift-1");
    const day = (n: number) => new Date(Date.UTC(2024, 5, 1) + n * 60_000).toISOString();
    await insertRows(db, SHOP, "invoices", Array.from({ length: PAGE + 1 }, (_, n) => ({ uid: `h${n}`, invoice_number: `H${n}`, total: 100, currency: "SAR", customer_uid: "c1", sold_at: day(n) })));
    await controller.open("c1");
    const history = () => controller.getState().open!.invoices;
    expect([history().rows.length, history().total, history().rows[0]?.uid]).toEqual([PAGE, PAGE + 2, `h${PAGE}`]);
    await controller.showMoreInvoices();
    expect([history().rows.length, history().rows.at(-1)?.uid]).toEqual([PAGE + 2, "i1"]);
    await controller.takePayment("c1", 100, "cash");
    expect(history().rows.length).toBe(PAGE + 2);
  });

  it("searches by phone and saves a new customer", async () => {
    const { controller } = await setup(null);
    await controller.search("056");
    expect(controller.getState().customers.map((c) => c.row.uid)).toEqual(["c2"]);
    controller.startNew();
    expect(await controller.save({ name: "جديد", phone: "0570", email: null, address: null, creditLimit: 0, notes: null, isActive: true })).toEqual({ kind: "saved" });
    expect(controller.getState().open).toBeNull();
    expect(await controller.save({ name: "x", phone: " ", email: null, address: null, creditLimit: 0, notes: null, isActive: true })).toEqual({
      kind: "refused",
      refusal: "PHONE_REQUIRED",
    });
  });
});
