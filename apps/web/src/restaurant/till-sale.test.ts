import { afterAll, beforeEach, describe, expect, it } from "vitest";
import { money } from "../common/money";
import { putMeta, readMeta } from "../local-db/meta";
import { createShopRepository } from "../local-db/repository/shop-repository";
import type { StatementDriver } from "../local-db/statement-driver";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import { HELD_ORDERS_KEY } from "../sales/held-orders";
import { createPostSale } from "../sales/posting/post-sale";
import { createSellingController } from "../sales/selling-controller";
import type { ShopSettings } from "../sales/shop-settings";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { readOrderLines } from "./order-lines";
import { createRestaurantRepository, type RestaurantRepository } from "./restaurant-repository";
import { settleTableSale } from "./till-settling";

const SHOP = "01JSHOP0000000000000000000";
const NOW = new Date("2025-05-01T12:00:00.000Z");
const SAUDI: ShopSettings = {
  country: "SA",
  currency: "SAR",
  tax: { ratePercent: 15, inclusive: true },
  loyalty: { enabled: false, minorUnitsPerPoint: 100, pointValue: 1, minRedeemPoints: 0 },
};
const line = (id: string, qty: number) =>
  readOrderLines([{ id, productUid: `P-${id}`, unitUid: `U-${id}`, productName: `طبق ${id}`, qty, unitPrice: 1500, amount: 1500 * qty }])[0]!;

describe.skipIf(!(await replicaDoorsReady()))("a table's cart sold at the till", () => {
  let replicas: ReplicaDoors | undefined;
  let db: StatementDriver;
  let repo: RestaurantRepository;
  afterAll(() => replicas?.close());
  beforeEach(async () => {
    replicas ??= new ReplicaDoors();
    db = await freshShopDatabase(replicas);
    repo = createRestaurantRepository({ driver: db, tenantId: SHOP, deviceId: "DEV", currency: "SAR" });
    await insertRows(db, SHOP, "restaurant_tables", [{ uid: "TB-T1", name: "T1" }]);
    await insertRows(db, SHOP, "products", ["A", "B"].map((id) => ({ uid: `P-${id}`, name_ar: `طبق ${id}` })));
    await insertRows(db, SHOP, "product_units", ["A", "B"].map((id) => ({ uid: `U-${id}`, product_uid: `P-${id}`, unit_name: "طبق" })));
  });

  /** A till as the sales screen opens it, its posting settling table orders. */
  const till = async () => {
    const controller = createSellingController({
      db,
      tenantId: SHOP,
      branchUid: SHOP,
      deviceUid: "DEV",
      settings: SAUDI,
      stock: createShopRepository(db, { tenantId: SHOP, deviceId: "DEV" }),
      language: "ar",
      staff: { uid: "staff-1", role: "cashier" },
      attested: () => true,
      postSale: createPostSale({
        db,
        repository: createShopRepository(db, { tenantId: SHOP, deviceId: "DEV" }),
        shiftUid: () => null,
        donationPartner: () => null,
        settleTableOrder: settleTableSale(repo),
        now: () => NOW,
      }),
      heldOrdersSignal: { announce: () => undefined, subscribe: () => () => undefined },
      now: () => NOW,
    });
    await controller.start();
    return controller;
  };
  const cash = (amount: number) => ({ tenders: [{ method: "cash" as const, amount: money(amount, "SAR") }], donation: null });

  it("resumes as a held cart under its label, keeps its link through a reload, and settles only what was sold", async () => {
    const uid = await repo.openOrder({ tableUid: "TB-T1" });
    await repo.saveOrderLines(uid, [line("A", 2), line("B", 1)]);
    await repo.sendToRegister({ orderUid: uid, label: "T1" });

    const first = await till();
    const [held] = first.getState().heldOrders;
    expect(held).toMatchObject({ customerName: "T1", total: money(4500, "SAR") });
    expect(await first.resumeHeld(held!.id)).toBe("resumed");
    await first.writesDone();

    // The page reloads: the open cart comes back with its table.
    const second = await till();
    const cart = second.getState().cart;
    expect(cart.table).toMatchObject({ orderUid: uid, label: "T1" });
    second.removeLine(cart.lines.find((l) => l.productName === "طبق B")!.id);
    const sold = await second.completeSale(cash(3000));
    expect(sold.status).toBe("posted");

    const invoice = await db.get(`SELECT "table_order_uid", "notes" FROM "invoices"`);
    expect(invoice).toEqual({ table_order_uid: uid, notes: "T1" });
    const order = (await repo.getOrder(uid))!;
    expect(order.status).toBe("open");
    expect(order.lines.map((l) => [l.id, l.qty, l.atRegisterQty])).toEqual([["B", 1, 1]]);
    expect(second.getState().cart.table).toBeUndefined();

    // The line left out is taken back, sent again and sold: the order closes and frees its table.
    await repo.releaseAllFromRegister(uid);
    await repo.sendToRegister({ orderUid: uid, label: "T1" });
    const third = await till();
    await third.resumeHeld(third.getState().heldOrders[0]!.id);
    expect((await third.completeSale(cash(1500))).status).toBe("posted");
    expect(await repo.getOrder(uid)).toMatchObject({ status: "closed" });
    expect((await repo.listTables())[0]).toMatchObject({ status: "available", order: null });
  });

  it("keeps a held table cart whose link cannot be read, rather than sell it unlinked", async () => {
    const uid = await repo.openOrder({ tableUid: "TB-T1" });
    await repo.saveOrderLines(uid, [line("A", 1)]);
    await repo.sendToRegister({ orderUid: uid, label: "T1" });
    const stored = JSON.parse((await readMeta(db, HELD_ORDERS_KEY))!);
    for (const table of [{ ...stored.orders[0].table, parts: [{ lineId: "A", qty: -1 }] }, "T1", null]) {
      const text = JSON.stringify({ orders: [{ ...stored.orders[0], table }] });
      await putMeta(db, HELD_ORDERS_KEY, text);
      expect((await till()).getState().heldOrders).toEqual([]);
      expect(await readMeta(db, HELD_ORDERS_KEY)).toBe(text);
    }
  });
});
