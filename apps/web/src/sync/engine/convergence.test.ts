// Two tills, each with its own harness process and shop database, sell through
// an outage of the cloud stand-in and end up holding the same sales, each once.
import { startHarness, type Harness } from "@wendrilo/cloud-double/testing";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { ALL_BRANCHES } from "../../local-db/repository/branch";
import { recordSale } from "../../local-db/repository/record-sale";
import { ledgerStockMany } from "../../local-db/repository/stock";
import { cashSale, saleLine } from "../../local-db/testing/sale-fixture";
import type { StatementDriver } from "../../local-db/statement-driver";
import { replicaDoorsReady } from "../../testing/replica-doors";
import { openSessionTill, type SessionTill as Till } from "../../testing/session-till";

const ready = await replicaDoorsReady();
const SALE_TABLES = ["invoices", "invoice_items", "invoice_payments", "stock_movements"] as const;

describe.skipIf(!ready)("two tills selling through an outage", { timeout: 300_000 }, () => {
  let h: Harness;
  const tills: Till[] = [];
  beforeAll(async () => {
    h = await startHarness();
  });
  afterAll(async () => {
    for (const till of tills) await till.close();
    await h.cloud.close();
  });

  async function openTill(deviceUid: string): Promise<Till> {
    const till = await openSessionTill(h, deviceUid, { realtime: true });
    tills.push(till);
    return till;
  }

  async function product(db: StatementDriver) {
    const row = await db.get<{ uid: string; name: string; unit: string }>(
      `SELECT p."uid" AS "uid", p."name_ar" AS "name", u."uid" AS "unit" FROM "products" AS p ` +
        `JOIN "product_units" AS u ON u."product_uid" = p."uid" ORDER BY p."barcode" LIMIT 1`,
    );
    return row!;
  }

  /** Posts a one-line cash sale and tells the engine, as the selling screen does; never waits for sync. */
  async function sell(till: Till): Promise<void> {
    const p = await product(till.db);
    await recordSale(till.db, { tenantId: h.demo.tenantUid, deviceId: till.deviceUid }, cashSale([
      saleLine({ productUid: p.uid, productName: p.name, unitUid: p.unit, unitName: "piece", qty: 1, unitPrice: 100 }),
    ], { soldAt: new Date().toISOString() }));
    void till.session.engine.refreshPending().then(() => till.session.engine.sync("local"));
  }

  const uids = async (db: StatementDriver, table: string) =>
    (await db.all<{ uid: string }>(`SELECT "uid" FROM "${table}" ORDER BY "uid"`)).map((r) => r.uid);
  const outbox = async (db: StatementDriver) => Number((await db.get<{ n: number }>(`SELECT COUNT(*) AS "n" FROM "outbox"`))!.n);
  const settled = async (till: Till) => {
    await till.session.engine.whenIdle();
    return till.session.engine.getStatus();
  };

  it("converge on the same sales, each once, with empty outboxes and the same stock", async () => {
    const a = await openTill("01J0000000000000000000TILA");
    const b = await openTill("01J0000000000000000000TILB");
    await vi.waitFor(async () => expect((await settled(a)).bootstrapped && (await settled(b)).bootstrapped).toBe(true), { timeout: 30_000 });
    await vi.waitFor(() => expect(a.session.realtimeConnected() && b.session.realtimeConnected()).toBe(true), { timeout: 10_000 });

    for (let i = 0; i < 20; i++) {
      await sell(a);
      await sell(b);
    }
    await vi.waitFor(async () => {
      expect([await outbox(a.db), await outbox(b.db)]).toEqual([0, 0]);
      expect((await uids(a.db, "invoices")).length).toBe(40);
      expect((await uids(b.db, "invoices")).length).toBe(40);
    }, { timeout: 60_000, interval: 200 });

    await h.call("POST", "/__double/outage", { body: { down: true } });
    for (const till of [a, b]) {
      for (let i = 0; i < 10; i++) await sell(till);
      await vi.waitFor(async () => expect((await settled(till)).lastError).toBe("network"), { timeout: 10_000 });
      await till.session.engine.refreshPending();
      expect(till.session.engine.getStatus().pending).toBe(40);
      expect(await outbox(till.db)).toBe(40);
    }

    await h.call("POST", "/__double/outage", { body: { down: false } });
    await vi.waitFor(async () => {
      for (const till of [a, b]) {
        till.clock.advance(60_000);
        await settled(till);
      }
      expect([await outbox(a.db), await outbox(b.db)]).toEqual([0, 0]);
      expect((await uids(a.db, "invoices")).length).toBe(60);
      expect((await uids(b.db, "invoices")).length).toBe(60);
    }, { timeout: 90_000, interval: 500 });

    const watcher = await h.tokenFor("01J000000000000000000WATCH");
    const log = (await h.call("GET", "/api/sync/pull?since=0&limit=1000", { token: watcher })).body.events as {
      tableName: string; rowUid: string; deviceUid: string;
    }[];
    for (const table of SALE_TABLES) {
      const onA = await uids(a.db, table);
      expect(await uids(b.db, table)).toEqual(onA);
      const logged = log.filter((e) => e.tableName === table && e.deviceUid !== "CLOUD").map((e) => e.rowUid).sort();
      expect(logged, `${table} in the cloud's log`).toEqual(onA);
    }
    expect((await uids(a.db, "invoice_items")).length).toBe(60);
    const p = await product(a.db);
    const stockOn = async (till: Till) => (await ledgerStockMany(till.db, h.demo.tenantUid, ALL_BRANCHES, [p.uid])).get(p.uid);
    expect(await stockOn(a)).toBe(-60);
    expect(await stockOn(b)).toBe(-60);
    expect([(await settled(a)).pending, (await settled(b)).pending]).toEqual([0, 0]);
  });
});
