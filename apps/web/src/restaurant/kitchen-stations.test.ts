import { afterAll, beforeEach, describe, expect, it } from "vitest";
import { readMeta } from "../local-db/meta";
import type { StatementDriver } from "../local-db/statement-driver";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { chosenStation, kitchenStations, readScreenStation, SCREEN_STATION_KEY, showsLine, stationsOfProducts, writeScreenStation } from "./kitchen-stations";
import { readOrderLines } from "./order-lines";

const SHOP = "shop-1";
const dish = (id: string, productUid: string | null) => readOrderLines([{ id, productUid, productName: `طبق ${id}`, qty: 1, unitPrice: 100 }])[0]!;

describe.skipIf(!(await replicaDoorsReady()))("the kitchen screen's station", () => {
  let replicas: ReplicaDoors | undefined;
  let db: StatementDriver;
  afterAll(() => replicas?.close());
  beforeEach(async () => {
    replicas ??= new ReplicaDoors();
    db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "kitchen_stations", [
      { uid: "S-COLD", name: "بارد", sort_order: 2 },
      { uid: "S-GRILL", name: "شواية", sort_order: 1 },
      { uid: "S-OLD", name: "قديم", is_active: 0 },
    ]);
    await insertRows(db, SHOP, "categories", [{ uid: "C-MEAT", name_ar: "لحوم", kitchen_station_uid: "S-GRILL" }]);
    await insertRows(db, SHOP, "products", [
      { uid: "P-KEBAB", name_ar: "كباب", category_uid: "C-MEAT" },
      { uid: "P-SALAD", name_ar: "سلطة", category_uid: "C-MEAT", kitchen_station_uid: "S-COLD" },
      { uid: "P-BREAD", name_ar: "خبز" },
    ]);
  });

  it("places each dish at its product's station, else its category's, and shows a station only its dishes", async () => {
    const stations = await kitchenStations(db, SHOP);
    expect(stations.map((s) => s.uid)).toEqual(["S-GRILL", "S-COLD"]);
    const lines = [dish("1", "P-KEBAB"), dish("2", "P-SALAD"), dish("3", "P-BREAD"), dish("4", null)];
    const placed = await stationsOfProducts(db, SHOP, lines);
    expect([...placed]).toEqual(expect.arrayContaining([["P-KEBAB", "S-GRILL"], ["P-SALAD", "S-COLD"]]));
    expect(placed.has("P-BREAD")).toBe(false);

    const cases: [string | null, string[]][] = [
      [null, ["1", "2", "3", "4"]],
      ["S-GRILL", ["1"]],
      ["S-COLD", ["2"]],
      // A station that is gone, or was never there, narrows nothing.
      ["S-OLD", ["1", "2", "3", "4"]],
      ["'; DROP TABLE", ["1", "2", "3", "4"]],
    ];
    for (const [stored, shown] of cases) {
      const chosen = chosenStation(stored, stations);
      expect(lines.filter((line) => showsLine(line, chosen, placed)).map((line) => line.id)).toEqual(shown);
    }
  });

  it("keeps the choice per device, trimmed, and forgets it when emptied", async () => {
    expect(await readScreenStation(db)).toBeNull();
    await writeScreenStation(db, "  S-COLD ");
    expect(await readMeta(db, SCREEN_STATION_KEY)).toBe("S-COLD");
    expect(await readScreenStation(db)).toBe("S-COLD");
    await writeScreenStation(db, " ");
    expect(await readMeta(db, SCREEN_STATION_KEY)).toBeNull();
    await writeScreenStation(db, null);
    expect(await readScreenStation(db)).toBeNull();
  });
});
