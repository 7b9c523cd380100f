import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startHarness, type Harness } from "./test-client.js";

describe("the restaurant demo seed", () => {
  let h: Harness;
  beforeAll(async () => {
    h = await startHarness();
  });
  afterAll(() => h.cloud.close());

  it("seeds a restaurant with tables on its floors, a grill station, dishes and extras to pick", async () => {
    const reset = await h.call("POST", "/__double/reset", { body: { seed: "restaurant" } });
    expect(reset.body.demo).toMatchObject({ shopName: "مطعم الواحة" });
    const tenant = h.cloud.double.world.tenants.find((t) => t.uid === reset.body.demo.tenantUid)!;
    expect(tenant.businessType).toBe("restaurant");
    // Every seeded row was taken into the shop's log, none refused.
    const rows = (table: string) => tenant.log.filter((r) => r.tableName === table).map((r) => r.payload as Record<string, unknown>);
    expect(rows("restaurant_tables").map((t) => [t.name, t.floor, t.status, t.branch_uid])).toEqual([
      ["T1", "main", "available", tenant.uid],
      ["T2", "main", "available", tenant.uid],
      ["T3", "main", "available", tenant.uid],
      ["T4", "main", "available", tenant.uid],
      ["تراس 1", "terrace", "available", tenant.uid],
    ]);
    const [station] = rows("kitchen_stations");
    expect(rows("categories").find((c) => c.name_en === "Grills")).toMatchObject({ kitchen_station_uid: station!.uid });
    const [group] = rows("product_modifier_groups");
    expect(group).toMatchObject({ name_en: "Extras", min_select: 0, max_select: 2 });
    expect(rows("product_modifiers").map((m) => [m.name_en, m.price_delta, m.group_uid])).toEqual([
      ["Extra cheese", 300, group!.uid],
      ["Hot sauce", 0, group!.uid],
    ]);
    const shawarma = rows("products").find((p) => p.name_en === "Chicken shawarma")!;
    expect(rows("product_modifier_group_links").map((l) => l.product_uid)).toContain(shawarma.uid);
  });

  it("refuses a seed it does not know and leaves the demo grocery as it was", async () => {
    expect((await h.call("POST", "/__double/reset", { body: { seed: "../demo" } })).status).toBe(400);
    const demo = (await h.call("POST", "/__double/reset", { body: { seed: "demo" } })).body.demo;
    expect(demo.shopName).toBe("بقالة النخيل");
  });
});
