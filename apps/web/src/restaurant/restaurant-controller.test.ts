import { afterAll, beforeEach, describe, expect, it } from "vitest";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import type { StatementDriver } from "../local-db/statement-driver";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import { createRestaurantController, type RestaurantController } from "./restaurant-controller";
import { createRestaurantRepository } from "./restaurant-repository";
import type { Dish } from "./dish";

const SHOP = "01JSHOP0000000000000000000";
const BURGER: Dish = { productUid: "P1", categoryUid: null, name: "برجر", unitUid: null, unitName: null, conversionFactor: 1, price: 2000, cost: 800, baseCost: 800 };

const ready = await replicaDoorsReady();

describe.skipIf(!ready)("the restaurant controller", () => {
  let replicas: ReplicaDoors | undefined;
  let db: StatementDriver;
  let controller: RestaurantController;
  let ids = 0;
  afterAll(() => replicas?.close());
  beforeEach(async () => {
    replicas ??= new ReplicaDoors();
    db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "restaurant_tables", [{ uid: "TB1", name: "T1" }]);
    await insertRows(db, SHOP, "product_modifier_groups", [{ uid: "G1", name_ar: "الإضافات", min_select: 1, max_select: 2 }]);
    await insertRows(db, SHOP, "product_modifiers", [
      { uid: "M1", group_uid: "G1", name_ar: "جبن", name_en: "Cheese", price_delta: 300 },
      { uid: "M2", group_uid: "G1", name_ar: "حار", price_delta: 0 },
    ]);
    await insertRows(db, SHOP, "product_modifier_group_links", [{ uid: "L1", product_uid: "P1", group_uid: "G1" }]);
    const repo = createRestaurantRepository({ driver: db, tenantId: SHOP, deviceId: "DEV", currency: "SAR", newId: () => `ID${++ids}` });
    controller = createRestaurantController({ repo, kitchen: null, findDishes: async () => [BURGER], staffUid: null, waiter: null, newId: () => `L${++ids}` });
    await controller.refresh();
  });

  it("opens a table, refuses a dish without its required modifier, and adds one with it", async () => {
    await controller.openTable(controller.getState().tables[0]!);
    const groups = await controller.modifierGroups("P1");
    expect(groups.map((g) => [g.minSelect, g.maxSelect, g.modifiers.length])).toEqual([[1, 2, 2]]);
    expect(await controller.addDish(BURGER, groups, new Set(), 1, "")).toEqual({ kind: "refused", code: "MODIFIER_REQUIRED" });
    await controller.addDish(BURGER, groups, new Set(["M1"]), 2, " بدون بصل ");
    const order = controller.getState().orders[0]!;
    expect(order.lines).toEqual([expect.objectContaining({ unitPrice: 2300, amount: 4600, notes: "بدون بصل", qty: 2 })]);
    expect(controller.getState().tables[0]).toMatchObject({ status: "occupied", order: { total: 4600, lineCount: 1 } });
  });

  it("says the kitchen cannot print on a host without raw printing, and saves a removal anyway", async () => {
    await controller.openTable(controller.getState().tables[0]!);
    await controller.addDish(BURGER, [], new Set(), 1, "");
    expect(await controller.sendToKitchen("send")).toMatchObject({ kind: "kitchen", code: "RAW_PRINTING_UNSUPPORTED" });
    const order = controller.getState().orders[0]!;
    await createRestaurantRepository({ driver: db, tenantId: SHOP, deviceId: "DEV", currency: "SAR" }).markKitchenSent(order.uid, {
      lines: [{ lineId: order.lines[0]!.id }],
      at: "2025-01-01T00:00:00.000Z",
    });
    await controller.refresh();
    expect(await controller.removeLine(order.lines[0]!.id)).toEqual({ kind: "savedWithoutKitchen", code: "RAW_PRINTING_UNSUPPORTED" });
    expect(controller.getState().orders[0]!.lines).toEqual([]);
  });
});
