// Two tills, each with its own harness process and shop database, work on one table order through an outage
// of the cloud stand-in and end up holding the same order: every line added on either, none removed on
// either, the larger kitchen mark, and a total that is the sum of the merged lines.
import { startHarness, type Harness } from "@wendrilo/cloud-double/testing";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import type { StatementDriver } from "../local-db/statement-driver";
import { replicaDoorsReady } from "../testing/replica-doors";
import { openSessionTill, type SessionTill } from "../testing/session-till";
import { readOrderLines, type OrderLine } from "./order-lines";
import { createRestaurantRepository, type RestaurantRepository } from "./restaurant-repository";

const ready = await replicaDoorsReady();

interface Till extends SessionTill {
  repo: RestaurantRepository;
}

describe.skipIf(!ready)("one table order on two tills through an outage", { timeout: 180_000 }, () => {
  let h: Harness;
  const tills: SessionTill[] = [];
  beforeAll(async () => {
    h = await startHarness();
    h.demo = (await h.call("POST", "/__double/reset", { body: { seed: "restaurant" } })).body.demo;
  });
  afterAll(async () => {
    for (const till of tills) await till.close();
    await h.cloud.close();
  });

  async function openTill(deviceUid: string): Promise<Till> {
    const till = await openSessionTill(h, deviceUid, { realtime: false });
    const repo = createRestaurantRepository({ driver: till.db, tenantId: h.demo.tenantUid, deviceId: deviceUid, currency: "SAR" });
    tills.push(till);
    return { ...till, repo };
  }

  /** Sends what the till wrote, as the screens do after each write, and waits for the cycle. */
  async function push(till: Till): Promise<void> {
    await till.session.engine.refreshPending();
    await till.session.engine.sync("local");
    await till.session.engine.whenIdle();
  }

  const dish = async (db: StatementDriver, id: string, name: string, qty = 1): Promise<OrderLine> => {
    const row = await db.get<{ uid: string; unit: string; price: number }>(
      `SELECT p."uid" AS "uid", u."uid" AS "unit", u."price_retail" AS "price" FROM "products" AS p ` +
        `JOIN "product_units" AS u ON u."product_uid" = p."uid" WHERE p."name_ar" = ?`,
      [name],
    );
    return readOrderLines([{ id, productUid: row!.uid, unitUid: row!.unit, productName: name, qty, unitPrice: row!.price, amount: row!.price * qty }])[0]!;
  };

  it("holds every line added on either till, none removed on either, and the larger kitchen mark", async () => {
    const a = await openTill("01J0000000000000000000TILA");
    const b = await openTill("01J0000000000000000000TILB");
    await vi.waitFor(async () => {
      for (const till of [a, b]) await till.session.engine.whenIdle();
      expect(a.session.engine.getStatus().bootstrapped && b.session.engine.getStatus().bootstrapped).toBe(true);
    }, { timeout: 30_000 });

    const [t1] = (await a.repo.listTables()).filter((table) => table.name === "T1");
    const uid = await a.repo.openOrder({ tableUid: t1!.uid });
    await a.repo.saveOrderLines(uid, [await dish(a.db, "X", "شاورما دجاج", 2), await dish(a.db, "Z", "شاي")]);
    await a.repo.markKitchenSent(uid, { lines: [{ lineId: "X", qty: 1 }], at: "2026-01-01T12:00:00.000Z" });
    await push(a);
    await vi.waitFor(async () => {
      b.clock.advance(60_000);
      await b.session.engine.whenIdle();
      expect((await b.repo.getOrder(uid))?.lines.map((l) => l.id)).toEqual(["X", "Z"]);
    }, { timeout: 30_000, interval: 200 });

    await h.call("POST", "/__double/outage", { body: { down: true } });
    // A sends all of X to the kitchen and takes the tea off; B adds a kebab.
    await a.repo.markKitchenSent(uid, { lines: [{ lineId: "X", qty: 2 }], at: "2026-01-01T12:05:00.000Z" });
    const onA = (await a.repo.getOrder(uid))!.lines;
    await a.repo.saveOrderLines(uid, onA.filter((l) => l.id !== "Z"));
    const onB = (await b.repo.getOrder(uid))!.lines;
    await b.repo.saveOrderLines(uid, [...onB, await dish(b.db, "W", "كباب لحم")]);
    for (const till of [a, b]) await push(till).catch(() => undefined);

    await h.call("POST", "/__double/outage", { body: { down: false } });
    await vi.waitFor(async () => {
      for (const till of [a, b]) {
        till.clock.advance(60_000);
        await push(till);
      }
      for (const till of [a, b]) {
        const order = (await till.repo.getOrder(uid))!;
        expect(order.lines.map((l) => l.id).sort()).toEqual(["W", "X"]);
      }
    }, { timeout: 60_000, interval: 500 });

    for (const till of [a, b]) {
      const order = (await till.repo.getOrder(uid))!;
      expect(order.lines.find((l) => l.id === "X")).toMatchObject({ qty: 2, kitchenSentQty: 2 });
      expect(order.marks.map((m) => m.id)).toContain("Z");
      expect(order.total).toBe(order.lines.reduce((sum, line) => sum + line.amount, 0));
      expect(order.total).toBe(2 * 1500 + 3500);
    }
  });
});
