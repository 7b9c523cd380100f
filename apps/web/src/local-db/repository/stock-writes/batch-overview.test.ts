import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ReplicaDoors, replicaDoorsReady } from "../../../testing/replica-doors";
import type { StatementDriver } from "../../statement-driver";
import { freshShopDatabase, insertRows } from "../../testing/shop-fixture";
import { context, seedProduct, SHOP } from "../../testing/stock-fixture";
import { expiryWindowDays } from "./batch-overview";
import { createStockRepository } from "./repositories";

describe("the stored expiry window", () => {
  it.each([
    ["14", 14],
    [" 90 ", 90],
    [undefined, 30],
    ["0", 30],
    ["3651", 30],
    ["7.5", 30],
    ["-3", 30],
    ["1e3", 30],
    [12, 30],
  ])("%j reads as %s days", (stored, days) => expect(expiryWindowDays(stored)).toBe(days));
});

describe.skipIf(!(await replicaDoorsReady()))("expiring stock and the batch overview through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  // p1 holds four dated batches and one without a date; p2 one batch; "other-branch" stock never shows here.
  async function shop(): Promise<StatementDriver> {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db, { uid: "p1" });
    await seedProduct(db, { uid: "p2" });
    await insertRows(db, SHOP, "product_batches", [
      { uid: "b-old", product_uid: "p1", batch_number: "OLD", expiry_date: "2024-04-20" },
      { uid: "b-today", product_uid: "p1", batch_number: "TODAY", expiry_date: "2024-05-01" },
      { uid: "b-soon", product_uid: "p2", batch_number: "SOON%", expiry_date: "2024-05-31" },
      { uid: "b-later", product_uid: "p1", batch_number: "LATER", expiry_date: "2024-06-01" },
      { uid: "b-empty", product_uid: "p1", batch_number: "EMPTY", expiry_date: "2024-04-25" },
      { uid: "b-never", product_uid: "p1", batch_number: "NEVER", expiry_date: null },
      { uid: "b-gone", product_uid: "p1", batch_number: "GONE", expiry_date: "2024-04-01", deleted_at: "2024-04-02T00:00:00.000Z" },
    ]);
    const put = (uid: string, batch: string, qty: number, branch: string | null = null) => ({
      uid, product_uid: batch === "b-soon" ? "p2" : "p1", qty_delta: qty, reason: "purchase", batch_uid: batch, branch_uid: branch,
    });
    await insertRows(db, SHOP, "stock_movements", [
      put("m1", "b-old", 3),
      put("m2", "b-today", 4),
      put("m3", "b-soon", 5),
      put("m4", "b-later", 6),
      put("m5", "b-empty", 2),
      put("m6", "b-empty", -2),
      put("m7", "b-never", 7),
      put("m8", "b-gone", 9),
      put("m9", "b-later", 50, "branch-2"),
    ]);
    return db;
  }

  const shown = (list: { batchNumber: string; qty: number; daysLeft?: number | null }[]) => list.map((b) => [b.batchNumber, b.qty, b.daysLeft]);

  it.each<[string, { windowDays?: number; setting?: string }, unknown[]]>([
    ["the shop's window of 30 days by default", {}, [["OLD", 3, -11], ["TODAY", 4, 0], ["SOON%", 5, 30]]],
    ["the window the shop stored", { setting: "31" }, [["OLD", 3, -11], ["TODAY", 4, 0], ["SOON%", 5, 30], ["LATER", 6, 31]]],
    ["a window given by the screen, over the stored one", { windowDays: 0, setting: "31" }, [["OLD", 3, -11], ["TODAY", 4, 0]]],
  ])("lists batches holding stock by %s, expired ones included, empty and deleted ones left out", async (_, { windowDays, setting }, expected) => {
    const db = await shop();
    if (setting !== undefined) await insertRows(db, SHOP, "store_settings", [{ uid: "s1", key: "stock.expiry_window_days", value: setting }]);
    const repo = createStockRepository(db, context());
    expect(shown(await repo.listExpiringStock({ windowDays, today: "2024-05-01" }))).toEqual(expected);
  });

  it("lists a batch whose stored expiry is unreadable, marked, instead of missing it", async () => {
    const db = await shop();
    await insertRows(db, SHOP, "product_batches", [{ uid: "b-bad", product_uid: "p2", batch_number: "BAD", expiry_date: "soon" }]);
    await insertRows(db, SHOP, "stock_movements", [{ uid: "m-bad", product_uid: "p2", qty_delta: 1, reason: "purchase", batch_uid: "b-bad" }]);
    const list = await createStockRepository(db, context()).listExpiringStock({ windowDays: 0, today: "2024-05-01" });
    expect(list.find((b) => b.batchUid === "b-bad")).toMatchObject({ expiryDate: "soon", daysLeft: null, qty: 1, nameAr: "منتج p2" });
  });

  it.each<[string, { windowDays?: number; today?: string }, string]>([
    ["a day that is no calendar date", { today: "2024-02-30" }, "not a calendar date written YYYY-MM-DD: 2024-02-30"],
    ["a window below 0", { windowDays: -1 }, "an expiry window is whole days"],
    ["a window of part days", { windowDays: 1.5 }, "an expiry window is whole days"],
  ])("refuses %s", async (_, query, message) => {
    const db = await shop();
    await expect(createStockRepository(db, context()).listExpiringStock({ today: "2024-05-01", ...query })).rejects.toThrow(message);
  });

  it("pages every live batch first expiring first with its balance here, counts them, and finds literal text", async () => {
    const db = await shop();
    const repo = createStockRepository(db, context());
    const numbers = async (query: Parameters<typeof repo.listBatchOverview>[0]) => shown(await repo.listBatchOverview(query)).map(([n, q]) => [n, q]);
    expect(await repo.countBatchOverview()).toBe(6);
    expect(await numbers({ limit: 4 })).toEqual([["OLD", 3], ["EMPTY", 0], ["TODAY", 4], ["SOON%", 5]]);
    expect(await numbers({ limit: 4, offset: 4 })).toEqual([["LATER", 6], ["NEVER", 7]]);
    expect(await numbers({ text: "N%" })).toEqual([["SOON%", 5]]);
    expect(await repo.countBatchOverview({ text: "N%" })).toBe(1);
    expect(await numbers({ text: "Product p2" })).toEqual([["SOON%", 5]]);
    await expect(repo.listBatchOverview({ limit: 0 })).rejects.toThrow("a page holds 1 to 500 batches");
    await expect(repo.listBatchOverview({ offset: -1 })).rejects.toThrow("a page starts at a whole number");
  });
});
