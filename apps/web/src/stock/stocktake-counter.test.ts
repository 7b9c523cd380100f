import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { createStockRepository } from "../local-db/repository/stock-writes/repositories";
import { freshShopDatabase } from "../local-db/testing/shop-fixture";
import { context, seedProduct } from "../local-db/testing/stock-fixture";
import { countAfterUndo, scanAmount } from "./scan-counter";
import { guardOf } from "../staff/guard-testing";
import { guardedStock } from "./guarded-stock";
import { createStocktakeCounter } from "./stocktake-counter";
import { lineVariance, sessionSummary } from "./variance";

describe("stocktake rules", () => {
  it.each([
    [{ countedQty: null, stockAtCount: 10 }, { kind: "pending", qty: 0, value: 0 }],
    [{ countedQty: 8, stockAtCount: 10 }, { kind: "shortage", qty: -2, value: -1000 }],
    [{ countedQty: 10.0004, stockAtCount: 10 }, { kind: "match", qty: 0, value: 0 }],
    [{ countedQty: 10.5, stockAtCount: 10 }, { kind: "surplus", qty: 0.5, value: 250 }],
    [{ countedQty: 3, stockAtCount: null }, { kind: "pending", qty: 0, value: 0 }],
  ])("a line %j is %j", (line, variance) => expect(lineVariance({ ...line, costPrice: 500 }, "SAR")).toEqual(variance));

  it("sums a session, and an empty one has no progress", () => {
    const lines = [lineVariance({ countedQty: 8, stockAtCount: 10, costPrice: 500 }, "SAR"), lineVariance({ countedQty: 11, stockAtCount: 10, costPrice: 300 }, "SAR"), lineVariance({ countedQty: null, stockAtCount: 1, costPrice: 1 }, "SAR")];
    expect(sessionSummary(lines)).toEqual({ lines: 3, counted: 2, pending: 1, withVariance: 2, shortages: 1, surpluses: 1, netValue: -700, shortageValue: -1000, surplusValue: 300, progress: 2 / 3 });
    expect(sessionSummary([]).progress).toBe(0);
  });

  it.each([[12, 12], [0.0004, null], [0, null], [Number.NaN, null], ["12", null], [-1, null]])("a unit of factor %s scans as %s", (factor, amount) =>
    expect(scanAmount(factor)).toBe(amount));

  it.each([
    [1, { amount: 1, hadCount: false }, null],
    [1, { amount: 1, hadCount: true }, 0],
    [5, { amount: 12, hadCount: true }, 0],
    [13, { amount: 12, hadCount: false }, 1],
  ])("undoing from %s the step %j leaves %s", (counted, step, after) => expect(countAfterUndo(counted, { lineUid: "l", ...step })).toBe(after));

});

describe.skipIf(!(await replicaDoorsReady()))("the scan counter through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  it("adds a piece per scan and a box's 12 per box scan, undoes the last, and posts the difference", async () => {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db, { onHand: 10, barcode: "6281000000011" });
    const repo = createStockRepository(db, context());
    const session = await repo.startStocktake({ scope: { kind: "products", productUids: ["p1"] } });
    const counter = createStocktakeCounter({ repo, sessionUid: session.uid, currency: "SAR" });
    await counter.load();
    for (let i = 0; i < 8; i += 1) await counter.scan("6281000000011");
    await counter.scan("628100000001112");
    expect(counter.getState().lines[0]).toMatchObject({ countedQty: 20, stockAtCount: 10 });
    await counter.undo();
    await counter.scan("nope");
    expect(counter.getState()).toMatchObject({ notice: { kind: "unknown", text: "nope" }, summary: { counted: 1, shortages: 1, shortageValue: -1000 } });
    expect(counter.getState().lines[0]).toMatchObject({ countedQty: 8, variance: { kind: "shortage", qty: -2 } });
    expect(await counter.post()).toBe(1);
  });

  it("refuses a count from someone without the stocktake grant and writes nothing", async () => {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db, { onHand: 10, barcode: "6281000000011" });
    const repo = createStockRepository(db, context());
    const session = await repo.startStocktake({ scope: { kind: "all" } });
    const counter = createStocktakeCounter({ repo: guardedStock(repo, guardOf("cashier", "shop-1")), sessionUid: session.uid, currency: "SAR" });
    await counter.load();
    await counter.scan("6281000000011");
    expect(counter.getState().notice).toMatchObject({ kind: "failed", error: { code: "right_denied", action: "countStock" } });
    await expect(counter.post()).rejects.toThrow("countStock");
    expect(await db.all(`SELECT "counted_qty" FROM "stocktake_items"`)).toEqual([{ counted_qty: null }]);
  });
});
