// Post-sync maintenance on real shop databases through the doors.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { readMeta, writeMeta } from "../../local-db/meta";
import { prepareReplica } from "../../local-db/prepare";
import { ALL_BRANCHES } from "../../local-db/repository/branch";
import { ledgerStockMany } from "../../local-db/repository/stock";
import { insertRows } from "../../local-db/testing/shop-fixture";
import type { SqliteDriver } from "../../local-db/driver";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { countRows } from "../../testing/sync-till";
import { writeCursor } from "../cursor";
import { recountCouponRedemptions } from "./coupons";
import { createMaintenance, DAILY_MS, LEDGER_RUN_KEY } from "./maintenance";
import { holdRefusedReceipts, HOLD_MS, readReceivedElsewhere, REFUSED_RECEIPTS_KEY, repairLostReceipts } from "./refused-receipts";
import { sweepWindowDays } from "./sign-in-sweep";
import { settleTicketsOfPulledSales } from "./tickets";
import { ADOPTED_BOUNDARY_KEY } from "./stock-ledger";

const ready = await replicaDoorsReady();
const SHOP = "01J0000000000000000000SHOP";
const AT = "2025-05-01T10:00:00.000Z";
const NOW = Date.parse("2025-06-01T00:00:00.000Z");

describe.skipIf(!ready)("post-sync maintenance", { timeout: 60_000 }, () => {
  const doors = new ReplicaDoors();
  let db: SqliteDriver;
  let file = 0;
  beforeAll(async () => {
    db = await doors.open("maintenance.sqlite3");
  });
  afterAll(() => doors.close());
  beforeEach(async () => {
    db = await doors.open(`maintenance-${++file}.sqlite3`);
    await prepareReplica(db, { tenantId: SHOP, deviceId: "TILL", integrity: "off" });
  });

  const lines: string[] = [];
  const maintenance = (lockout: number | null = 1440, mode: "apply" | "dry" = "apply", now = () => NOW) =>
    createMaintenance({ db, tenantId: SHOP, readLockoutMinutes: async () => lockout, mode, now, log: (l) => lines.push(l) });

  async function movement(uid: string, product: string, qty: number, version: number | null, extra: Record<string, string> = {}) {
    await db.run(
      `INSERT INTO "stock_movements" ("uid", "tenant_id", "product_uid", "qty_delta", "reason", "created_at", "sync_version", "transfer_receipt_uid") ` +
        `VALUES (?, ?, ?, ?, 'sale', ?, ?, ?)`,
      [uid, SHOP, product, qty, AT, version, extra.receipt ?? null],
    );
  }
  async function checkpoint(uid: string, product: string, qty: number, covered: number, boundary: number, runRows: number) {
    await db.run(
      `INSERT INTO "stock_checkpoints" ("uid", "tenant_id", "product_uid", "qty_base", "covered_count", "boundary_version", "run_rows", "created_at", "updated_at") ` +
        `VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      [uid, SHOP, product, qty, covered, boundary, runRows, AT, AT],
    );
  }
  const outboxRow = (uid: string, table: string, rowUid: string) =>
    db.run(`INSERT INTO "outbox" ("uid", "table_name", "action", "row_uid", "payload", "created_at", "seq") VALUES (?, ?, 'insert', ?, '{}', ?, 1)`, [
      uid, table, rowUid, AT,
    ]);
  const cursor = (version: number) => db.transaction((tx) => writeCursor(tx, version));
  const stock = async (products: string[]) => Object.fromEntries(await ledgerStockMany(db, SHOP, ALL_BRANCHES, products));
  const versions = async () =>
    (await db.all<{ uid: string; v: number | null }>(`SELECT "uid", "sync_version" AS "v" FROM "stock_movements" ORDER BY "uid"`)).map((r) => [r.uid, r.v]);

  it("stamps acknowledged movements, adopts a complete run and keeps stock on hand exactly as it was", async () => {
    await cursor(100);
    await movement("M1", "P1", -2, null);
    await movement("M2", "P1", 10.5, null);
    await movement("M3", "P2", 4, null);
    await checkpoint("C1", "P1", 8.5, 2, 100, 2);
    await checkpoint("C2", "P2", 4, 1, 100, 2);
    const before = await stock(["P1", "P2"]);

    const run = await maintenance().run();
    expect(run.ran).toBe(true);
    expect(run.result?.ledger).toEqual({ ran: true, result: { stamped: 3, adoption: { adopted: true, boundary: 100, rows: 3 } } });
    expect(await readMeta(db, ADOPTED_BOUNDARY_KEY)).toBe("100");
    expect(await countRows(db, "stock_movements")).toBe(0);
    expect(await stock(["P1", "P2"])).toEqual(before);
    expect(lines).toContain("wendrilo: maintenance stock_ledger apply adopted=true boundary=100 rows=3");
    expect(await readMeta(db, LEDGER_RUN_KEY)).toBe(String(NOW));

    // A later sale is stamped on the next run, but adoption waits a day.
    await cursor(130);
    await movement("M4", "P1", -1, null);
    await checkpoint("C3", "P1", 7.5, 3, 130, 1);
    expect((await maintenance().run()).result?.ledger).toEqual({ ran: true, result: { stamped: 1, adoption: null } });
    const later = await maintenance(1440, "apply", () => NOW + DAILY_MS).run();
    expect(later.result?.ledger).toMatchObject({ result: { adoption: { adopted: true, boundary: 130, rows: 1 } } });
    expect(await stock(["P1", "P2"])).toEqual({ P1: 7.5, P2: 4 });
  });

  it("waits for a run's last row, never stamps what is still in the outbox, and waits for an empty outbox", async () => {
    await cursor(120);
    for (const [i, p] of ["P1", "P2", "P3", "P4"].entries()) await movement(`M${i}`, p, 1, null);
    for (const [i, p] of ["P1", "P2", "P3"].entries()) await checkpoint(`C${i}`, p, 1, 1, 120, 4);
    let run = await maintenance().run();
    expect(run.result?.ledger).toMatchObject({ result: { adoption: { adopted: false, refusal: "no_complete_run" } } });
    expect(lines.some((l) => l.includes("no_complete_run"))).toBe(false);

    await checkpoint("C3", "P4", 1, 1, 120, 4);
    await movement("SALE", "P4", -1, null);
    await outboxRow("E-SALE", "stock_movements", "SALE");
    run = await maintenance(1440, "apply", () => NOW + DAILY_MS).run();
    expect(run.result?.ledger).toEqual({ ran: false, reason: "not_due" });
    expect((await versions()).filter(([, v]) => v === null).map(([uid]) => uid)).toEqual(["SALE"]);

    // The sale reached the cloud; the cursor has moved past the run.
    await db.run(`DELETE FROM "outbox"`);
    await cursor(125);
    run = await maintenance(1440, "apply", () => NOW + DAILY_MS).run();
    expect(run.result?.ledger).toMatchObject({ result: { stamped: 1, adoption: { adopted: true, boundary: 120, rows: 4 } } });
    expect(await versions()).toEqual([["SALE", 125]]);
    expect(await stock(["P4"])).toEqual({ P4: 0 });
  });

  it("refuses a run whose covered count disagrees with the stamped movements, deleting nothing", async () => {
    await cursor(50);
    for (let i = 0; i < 4; i++) await movement(`M${i}`, "P1", 1, null);
    await checkpoint("C1", "P1", 4, 5, 50, 1);
    const run = await maintenance().run();
    expect(run.result?.ledger).toMatchObject({ result: { adoption: { adopted: false, refusal: "probe_mismatch", mismatches: 1 } } });
    expect(lines).toContain("wendrilo: maintenance stock_ledger apply adopted=false refusal=probe_mismatch mismatches=1");
    expect(await countRows(db, "stock_movements")).toBe(4);
    expect(await readMeta(db, ADOPTED_BOUNDARY_KEY)).toBeNull();
  });

  it("undoes an adoption whose deletions differ from the expected count, leaving the ledger as it was", async () => {
    // P1's checkpoint in effect at 120 stops at 100, yet the probe counts its movement of version 110.
    await checkpoint("C1", "P1", 3, 2, 100, 1);
    await checkpoint("C2", "P2", 1, 1, 120, 1);
    await movement("M1", "P1", 1, 90);
    await movement("M2", "P1", 2, 110);
    await movement("M3", "P2", 1, 115);
    await cursor(120);
    const before = [await versions(), await stock(["P1", "P2"])];
    const run = await maintenance().run();
    expect(run.result?.ledger).toMatchObject({ result: { adoption: { adopted: false, refusal: "delete_count_mismatch" } } });
    expect([await versions(), await stock(["P1", "P2"])]).toEqual(before);
    expect(await readMeta(db, ADOPTED_BOUNDARY_KEY)).toBeNull();
  });

  it("counts without writing in the dry mode", async () => {
    await cursor(100);
    await movement("M1", "P1", 1, 100);
    await checkpoint("C1", "P1", 1, 1, 100, 1);
    const run = await maintenance(1440, "dry").run();
    expect(run).toMatchObject({ ran: true, reason: "dry" });
    expect(lines).toContain("wendrilo: maintenance stock_ledger dry adopted=true boundary=100 rows=1");
    expect(await countRows(db, "stock_movements")).toBe(1);
    expect(await readMeta(db, LEDGER_RUN_KEY)).toBeNull();
  });

  it("cools down for an hour after a failure, and answers a second run while one goes", async () => {
    await cursor(100);
    await db.exec(`DROP TABLE "stock_checkpoints"`);
    let now = NOW;
    const jobs = maintenance(1440, "apply", () => now);
    const [first, second] = await Promise.all([jobs.run(), jobs.run()]);
    expect(second).toEqual({ ran: false, reason: "in_flight", result: null });
    expect(first.result?.ledger).toEqual({ ran: false, reason: "cooling_down" });
    expect(lines.at(-2)).toBe("wendrilo: maintenance stock_ledger failed (DesktopError), retrying after 60 min");
    now += 3_599_999;
    expect((await jobs.run()).result?.ledger).toEqual({ ran: false, reason: "cooling_down" });
  });

  it.each([
    [1440, 30],
    [0, 30],
    [60 * 24 * 45 + 1, 46],
    [1e9, 3650],
  ])("keeps sign-in attempts for a lockout of %s minutes %s days", (minutes, days) => {
    expect(sweepWindowDays(minutes)).toBe(days);
  });

  it("sweeps this shop's attempts older than the window once a day, and says once when no policy is cached", async () => {
    const attempt = (uid: string, tenant: string, at: string) =>
      db.run(`INSERT INTO "staff_login_attempts" ("uid", "tenant_id", "method", "identifier", "created_at") VALUES (?, ?, 'pin', 'x', ?)`, [uid, tenant, at]);
    await attempt("OLD", SHOP, "2025-04-01T00:00:00.000Z");
    await attempt("EDGE", SHOP, "2025-05-02T00:00:00.000Z");
    await attempt("OTHER", "ANOTHER", "2020-01-01T00:00:00.000Z");
    const none = maintenance(null);
    expect((await none.run()).result?.sweep).toEqual({ ran: false, reason: "policy_unknown" });
    await none.run();
    expect(lines.filter((l) => l.includes("no cached lockout policy"))).toHaveLength(1);

    const run = await maintenance(1440).run();
    expect(run.result?.sweep).toEqual({ ran: true, result: { window: 30, cutoff: "2025-05-02T00:00:00.000Z", rows: 1 } });
    expect(lines).toContain("wendrilo: maintenance staff_login_attempts apply window=30d cutoff=2025-05-02T00:00:00.000Z rows=1");
    expect((await db.all(`SELECT "uid" FROM "staff_login_attempts" ORDER BY "uid"`)).map((r) => r.uid)).toEqual(["EDGE", "OTHER"]);
    expect((await maintenance(1440).run()).result?.sweep).toEqual({ ran: false, reason: "not_due" });
  });

  it("repairs a refused receipt once another device's receipt of the transfer arrives, and drops one left alone a month", async () => {
    const receipt = (uid: string, transfer: string) =>
      db.run(`INSERT INTO "stock_transfer_receipts" ("uid", "tenant_id", "transfer_uid", "branch_uid", "received_at", "created_at") VALUES (?, ?, ?, 'B', ?, ?)`, [
        uid, SHOP, transfer, AT, AT,
      ]);
    await receipt("MINE", "T1");
    await db.run(
      `INSERT INTO "stock_transfer_receipt_items" ("uid", "tenant_id", "receipt_uid", "transfer_uid", "transfer_item_uid", "qty_received_base", "created_at") VALUES ('IT', ?, 'MINE', 'T1', 'TI', 3, ?)`,
      [SHOP, AT],
    );
    await movement("MV", "P1", 3, null, { receipt: "MINE" });
    await outboxRow("E1", "stock_transfer_receipts", "MINE");
    await outboxRow("E2", "stock_transfer_receipt_items", "IT");
    await outboxRow("E3", "stock_movements", "MV");
    await receipt("LONELY", "T2");
    await holdRefusedReceipts(db, ["MINE", "LONELY", "MINE"], NOW);
    await holdRefusedReceipts(db, ["LONELY"], NOW + 5);

    expect(await repairLostReceipts(db, SHOP, NOW + 1000)).toEqual([]);
    await receipt("RIVAL", "T1");
    expect(await repairLostReceipts(db, SHOP, NOW + 2000)).toEqual(["MINE"]);
    expect(await countRows(db, "stock_transfer_receipt_items")).toBe(0);
    expect(await countRows(db, "stock_movements")).toBe(0);
    expect(await countRows(db, "outbox")).toBe(0);
    expect(await readReceivedElsewhere(db)).toEqual([{ transferUid: "T1", receiptUid: "MINE", repairedAt: NOW + 2000 }]);
    expect(JSON.parse((await readMeta(db, REFUSED_RECEIPTS_KEY))!)).toEqual([{ receiptUid: "LONELY", heldAt: NOW }]);

    expect(await repairLostReceipts(db, SHOP, NOW + HOLD_MS + 86_400_000)).toEqual([]);
    expect(await readMeta(db, REFUSED_RECEIPTS_KEY)).toBe("[]");
    expect(await countRows(db, "stock_transfer_receipts")).toBe(2);
  });

  it("reads a damaged held list as empty", async () => {
    await db.transaction((tx) => writeMeta(tx, REFUSED_RECEIPTS_KEY, '{"receiptUid":'));
    expect(await repairLostReceipts(db, SHOP, NOW)).toEqual([]);
    await db.transaction((tx) => writeMeta(tx, REFUSED_RECEIPTS_KEY, JSON.stringify([{ receiptUid: 5 }, "x", null])));
    expect(await repairLostReceipts(db, SHOP, NOW)).toEqual([]);
    expect(await readMeta(db, REFUSED_RECEIPTS_KEY)).toBe("[]");
  });

  it("recounts coupon uses from this shop's invoices that are not deleted", async () => {
    const coupon = (uid: string, code: string, used: number) =>
      db.run(`INSERT INTO "coupons" ("uid", "tenant_id", "code", "value", "used_count", "created_at", "updated_at") VALUES (?, ?, ?, 10, ?, ?, ?)`, [
        uid, SHOP, code, used, AT, AT,
      ]);
    await coupon("K1", "A", 0);
    await coupon("K2", "B", 1);
    const invoice = (uid: string, couponUid: string, deleted: string | null) =>
      db.run(
        `INSERT INTO "invoices" ("uid", "tenant_id", "invoice_number", "currency", "sold_at", "coupon_uid", "deleted_at", "created_at", "updated_at") VALUES (?, ?, ?, 'SAR', ?, ?, ?, ?, ?)`,
        [uid, SHOP, uid, AT, couponUid, deleted, AT, AT],
      );
    await invoice("I1", "K1", null);
    await invoice("I2", "K1", null);
    await invoice("I3", "K2", null);
    await invoice("I4", "K2", AT);
    expect(await recountCouponRedemptions(db, SHOP)).toBe(1);
    expect(await db.all(`SELECT "uid", "used_count" FROM "coupons" ORDER BY "uid"`)).toEqual([
      { uid: "K1", used_count: 2 },
      { uid: "K2", used_count: 1 },
    ]);
    expect(await recountCouponRedemptions(db, SHOP)).toBe(0);
  });

  it("settles the open tickets of this shop that have sales, and no other", async () => {
    const items = JSON.stringify([{ id: "L1", productUid: "P1", productName: "شاي", qty: 1, unitPrice: 300, amount: 300, atRegisterQty: 1 }]);
    const order = (uid: string, tenant: string, status: string, deleted: string | null = null) =>
      insertRows(db, tenant, "table_orders", [{ uid, table_uid: "TB1", status, items, deleted_at: deleted, created_at: AT, updated_at: AT }]);
    await order("O1", SHOP, "open");
    await order("O2", SHOP, "served");
    await order("O3", SHOP, "closed");
    await order("O4", SHOP, "open", AT);
    await order("O5", "ANOTHER", "open");
    await order("O6", SHOP, "open");
    const sold = (uid: string, orderUid: string, tenant = SHOP, deleted: string | null = null) =>
      insertRows(db, tenant, "invoices", [{ uid, invoice_number: uid, currency: "SAR", sold_at: AT, table_order_uid: orderUid, deleted_at: deleted }]).then(() =>
        insertRows(db, tenant, "invoice_items", [{ uid: `${uid}-1`, invoice_uid: uid, product_uid: "P1", product_name: "شاي", qty: 1, unit_price: 300, total: 300 }]),
      );
    for (const [uid, orderUid] of [["I1", "O1"], ["I2", "O2"], ["I3", "O3"], ["I4", "O4"]]) await sold(uid!, orderUid!);
    await sold("I5", "O5", "ANOTHER");
    await sold("I6", "O6", SHOP, AT);

    expect(await settleTicketsOfPulledSales(db, SHOP, () => NOW)).toBe(2);
    expect(await db.all(`SELECT "uid", "status" FROM "table_orders" ORDER BY "uid"`)).toEqual(
      ["closed", "closed", "closed", "open", "open", "open"].map((status, i) => ({ uid: `O${i + 1}`, status })),
    );
    expect(await settleTicketsOfPulledSales(db, SHOP, () => NOW)).toBe(0);
  });
});
