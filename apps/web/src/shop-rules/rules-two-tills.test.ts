// A stock rule fires on the till whose sale took the product below it; another till that pulls the alert
// through the cloud stand-in does not fire it again.
import { startHarness, type Harness } from "@wendrilo/cloud-double/testing";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { OutboxRow } from "../local-db/repository/rows";
import { WriteList, type RowValues } from "../local-db/repository/write-list";
import type { StatementDriver } from "../local-db/statement-driver";
import { createEventApplier } from "../sync/applier";
import { readCursor, writeCursor } from "../sync/cursor";
import { pushEventFromOutboxRow } from "../sync/outbox-events";
import { replicaDoorsReady } from "../testing/replica-doors";
import { openSyncTill, type SyncTill } from "../testing/sync-till";
import { createRulesChecker } from "./rules-checker";

const TILL_A = "01J00000000000000000000AAA";
const TILL_B = "01J00000000000000000000BBB";
const T0 = "2025-05-01T09:00:00.000Z";
const ready = await replicaDoorsReady();

describe.skipIf(!ready)("a stock rule on two tills", { timeout: 30_000 }, () => {
  let h: Harness;
  const tills: SyncTill[] = [];
  let uids = 0;
  const newUid = () => `01J0000000000000000000${String(++uids).padStart(4, "0")}`;
  beforeAll(async () => {
    h = await startHarness();
  });
  afterAll(async () => {
    for (const t of tills) await t.close();
    await h.cloud.close();
  });

  async function till(deviceUid: string) {
    const opened = await openSyncTill(h, deviceUid);
    tills.push(opened);
    return opened;
  }
  type Till = SyncTill;

  // Rows written as the till's writers write them: each with its outbox event, in one transaction.
  async function write(db: StatementDriver, table: string, rows: readonly (RowValues & { uid: string })[]) {
    const writes = new WriteList(newUid, T0);
    for (const row of rows) writes.insert(table, { tenant_id: h.demo.tenantUid, created_at: T0, ...row });
    await db.transaction((tx) => writes.send(tx));
  }

  async function sync(t: Till) {
    const outbox = await t.db.all<OutboxRow>('SELECT * FROM "outbox" ORDER BY "seq", "uid"');
    if (outbox.length > 0) await t.transport.push({ events: outbox.map(pushEventFromOutboxRow).filter((e) => e !== null) });
    await t.db.run('DELETE FROM "outbox"');
    const page = await t.transport.pull((await readCursor(t.db)) ?? 0, 500);
    await t.db.transaction(async (tx) => {
      await createEventApplier({ tenantId: h.demo.tenantUid }).apply(tx, page.events);
      await writeCursor(tx, page.latestVersion);
    });
  }

  const checker = (t: Till, now: string) =>
    createRulesChecker({ db: t.db, tenantId: h.demo.tenantUid, branchUid: h.demo.branchUid, deviceId: t.deviceUid, staffUid: () => null, now: () => new Date(now), newUid });

  it("fires once when a sale takes the product to 4, not again within its cooldown, nor on the till that pulled the alert", async () => {
    const a = await till(TILL_A);
    const b = await till(TILL_B);
    const base = (await b.transport.pull(0, 1)).latestVersion;
    for (const t of [a, b]) await t.db.transaction((tx) => writeCursor(tx, base));
    const branch = h.demo.branchUid;
    await write(a.db, "products", [{ uid: "01J000000000000000000PRD01", name_ar: "ماء", updated_at: T0 }]);
    await write(a.db, "stock_movements", [{ uid: newUid(), product_uid: "01J000000000000000000PRD01", qty_delta: 6, reason: "receipt", branch_uid: branch }]);
    await write(a.db, "shop_rules", [
      { uid: "01J000000000000000000RULE1", trigger: "stock_below", subject_type: "product", subject_uid: "01J000000000000000000PRD01", params: '{"threshold":5}', actions: "[]", cooldown_hours: 24, updated_at: T0 },
    ]);
    await sync(a);
    await sync(b);
    expect(await checker(b, "2025-05-01T09:30:00.000Z").check()).toEqual([]);

    await write(a.db, "stock_movements", [{ uid: newUid(), product_uid: "01J000000000000000000PRD01", qty_delta: -2, reason: "sale", branch_uid: branch }]);
    const fired = await checker(a, "2025-05-01T10:00:00.000Z").check();
    expect(fired).toMatchObject([{ rule_uid: "01J000000000000000000RULE1", numbers: '{"stock":4,"threshold":5}', device_uid: TILL_A }]);
    expect(await checker(a, "2025-05-01T11:00:00.000Z").check()).toEqual([]);

    await sync(a);
    await sync(b);
    expect(await b.db.all(`SELECT "uid" FROM "shop_rule_alerts"`)).toEqual([{ uid: fired[0]!.uid }]);
    expect(await checker(b, "2025-05-01T12:00:00.000Z").check()).toEqual([]);
    // After the cooldown, the till that looks first alerts again.
    expect(await checker(b, "2025-05-02T10:30:00.000Z").check()).toHaveLength(1);
  });
});
