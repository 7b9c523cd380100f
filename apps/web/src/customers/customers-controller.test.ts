import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { createCustomersController } from "./customers-controller";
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
    expect(controller.getState().customers.map((c) => [c.row.uid, c.figures?.owed])).toEqual([["c1", -100], ["c2", 0]]);
    expect(await controller.takePayment("c2", 500, "cash")).toEqual({ kind: "refused", refusal: "NO_OPEN_SHIFT" });
    expect(await db.all(`SELECT "uid" FROM "vouchers" WHERE "party_uid" = 'c2'`)).toEqual([]);
    const paid = await controller.takePayment("c2", 500, "card");
    expect(paid).toMatchObject({ kind: "paid", voucherNumber: expect.stringMatching(/^RCV-[0-9A-Z]{8}$/) });
    expect(controller.getState().customers.find((c) => c.row.uid === "c2")?.figures?.owed).toBe(-500);
    expect(changes()).toBe(1);
  });

  it("puts a cash payment into this till's open shift and shows the open customer's figures afresh", async () => {
    const { db, controller } = await setup("shift-9");
    await controller.open("c1");
    expect(controller.getState().open?.item?.figures?.owed).toBe(-100);
    await controller.takePayment("c1", 250, "cash");
    expect(await db.get(`SELECT "shift_uid", "payment_method" FROM "vouchers" WHERE "uid" <> 'v0'`)).toEqual({ shift_uid: "shift-9", payment_method: "cash" });
    expect(controller.getState().open?.item?.figures?.owed).toBe(-350);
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
