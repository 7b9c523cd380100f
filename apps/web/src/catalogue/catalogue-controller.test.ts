import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createShopRepository } from "../local-db/repository/shop-repository";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { OPEN_GUARD } from "../staff/guard-testing";
import { PAGE, createCatalogueController } from "./catalogue-controller";

const SHOP = "shop-1";

describe.skipIf(!(await replicaDoorsReady()))("the catalogue reaches every product", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  async function shop(products: number) {
    const db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "products", [
      ...Array.from({ length: products }, (_, i) => ({ uid: `p${String(i).padStart(4, "0")}`, name_ar: `صنف ${String(i).padStart(4, "0")}` })),
      { uid: "sugar", name_ar: "ي سكر", sku: "SUG-1" },
      { uid: "tea", name_ar: "ي شاي بالسكر", kind: "composite" },
    ]);
    const controller = createCatalogueController({
      db,
      repo: createShopRepository(db, { tenantId: SHOP, deviceId: "till-1" }),
      context: { tenantId: SHOP, deviceId: "till-1", staffUid: "owner-1" },
      guard: OPEN_GUARD,
    });
    await controller.refresh();
    return controller;
  }

  it("lists a page, says how many there are, and pages through all of them", async () => {
    const controller = await shop(PAGE + 3);
    expect(controller.getState()).toMatchObject({ total: PAGE + 5 });
    expect(controller.getState().products).toHaveLength(PAGE);
    await controller.showMore();
    expect(controller.getState().products).toHaveLength(PAGE + 5);
    await controller.search("سكر");
    expect(controller.getState()).toMatchObject({ shown: PAGE, total: 2 });
  });

  it("finds a recipe's component in the whole catalogue, never a composite or the product itself", async () => {
    const controller = await shop(PAGE + 3);
    await controller.search("صنف 0001");
    const found = async (text: string, forUid: string | null) => (await controller.findComponents(text, forUid)).map((c) => c.uid);
    expect(await found("سكر", "tea")).toEqual(["sugar"]);
    expect(await found("SUG-1", null)).toEqual(["sugar"]);
    expect(await found("سكر", "sugar")).toEqual([]);
    expect(await found("   ", null)).toEqual([]);
  });
});
