// A stock write that fails part way, after some of its rows and events went out, leaves nothing behind.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ReplicaDoors, replicaDoorsReady } from "../../../testing/replica-doors";
import type { StatementDriver } from "../../statement-driver";
import { freshShopDatabase } from "../../testing/shop-fixture";
import { context, seedProduct, snapshot } from "../../testing/stock-fixture";
import { openBatch } from "./batch-writes";
import { listStocktakeLines, postStocktake, setCountedQty, startStocktake } from "./stocktakes";

describe.skipIf(!(await replicaDoorsReady()))("stock writes failing part way through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  async function counted(db: StatementDriver): Promise<string> {
    const session = await startStocktake(db, context(), { scope: { kind: "products", productUids: ["p1", "p2"] } });
    for (const line of await listStocktakeLines(db, "shop-1", session.uid)) await setCountedQty(db, context(), line.uid, 1);
    return session.uid;
  }

  it.each<[string, (db: StatementDriver) => Promise<() => Promise<unknown>>, number]>([
    ["starting a stocktake of two products, at its lines' events", async (db) => () => startStocktake(db, context(), { scope: { kind: "all" } }), 2],
    ["posting two corrections, at the second one's event", async (db) => {
      const session = await counted(db);
      return () => postStocktake(db, context(), session);
    }, 2],
    ["putting stock into a new batch, at the movement onto the batch", async (db) => () =>
      openBatch(db, context(), { productUid: "p1", qty: 2, batchNumber: "L1", fromUnbatchedStock: true }), 3],
  ])("%s", async (_, prepare, failingEvent) => {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db, { uid: "p1", onHand: 10 });
    await seedProduct(db, { uid: "p2", onHand: 5 });
    const write = await prepare(db);
    const before = await snapshot(db);
    let events = 0;
    replicas.intercept = (call) =>
      JSON.stringify(call.args ?? {}).includes('INSERT INTO \\"outbox\\"') && ++events === failingEvent ? new Error("disk full") : undefined;
    try {
      await expect(write()).rejects.toThrow();
    } finally {
      replicas.intercept = undefined;
    }
    expect(events).toBeGreaterThanOrEqual(failingEvent);
    expect(await snapshot(db)).toEqual(before);
  });
});
