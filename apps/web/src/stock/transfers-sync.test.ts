// A transfer between two branches' tills through the cloud stand-in: dispatched at the main branch, received
// at the north branch, and a second receipt another north till made offline removed after sync with its notice.
import { describe, expect, it } from "vitest";
import { insertRows } from "../local-db/testing/shop-fixture";
import { adjustStock } from "../local-db/repository/stock-writes/batch-writes";
import { dispatchTransfer, receiveTransfer } from "../local-db/repository/stock-writes/transfers";
import { ledgerStockMany } from "../local-db/repository/stock";
import { readReceivedElsewhere } from "../sync/maintenance/refused-receipts";
import { replicaDoorsReady } from "../testing/replica-doors";
import { syncTillsForFile, type SyncTill } from "../testing/sync-till";

const NORTH = "01JBRANCHNORTH000000000000";

describe.skipIf(!(await replicaDoorsReady()))("a transfer between two branches' tills", { timeout: 120_000 }, () => {
  const tills = syncTillsForFile();

  async function tillAt(branch: "main" | "north"): Promise<SyncTill> {
    const till = await tills.till();
    expect(await till.engine.sync("start")).toMatchObject({ ok: true });
    const shop = tills.harness().demo.tenantUid;
    // The north branch and this till's binding, as the cloud would have given them.
    await insertRows(till.db, shop, "branches", [{ uid: NORTH, name_ar: "فرع الشمال", code: "N" }]);
    await insertRows(till.db, shop, "device_branches", [
      { uid: `bind-${till.deviceUid}`, bound_device_uid: till.deviceUid, branch_uid: branch === "main" ? shop : NORTH },
    ]);
    return till;
  }

  it("moves 5 out of the main branch and into the north, and a second receipt at the north is removed with the notice", async () => {
    const shop = tills.harness().demo.tenantUid;
    const [main, north, northOffline] = [await tillAt("main"), await tillAt("north"), await tillAt("north")];
    const product = (await main.db.get<{ uid: string }>(`SELECT "uid" FROM "products" WHERE "kind" = 'standard' ORDER BY "uid" LIMIT 1`))!.uid;
    const on = (till: SyncTill) => ({ tenantId: shop, deviceId: till.deviceUid, staffUid: till === main ? "staff-main" : "staff-north", currency: "SAR" as const });
    const stock = async (till: SyncTill, branch: string) => (await ledgerStockMany(till.db, shop, branch, [product])).get(product) ?? 0;

    await adjustStock(main.db, on(main), { productUid: product, qtyDelta: 20, reason: "found" });
    const { transferUid } = await dispatchTransfer(main.db, on(main), { toBranchUid: NORTH, lines: [{ productUid: product, qty: 5 }] });
    expect(await main.engine.sync("local")).toMatchObject({ ok: true, pushed: 4 });
    expect(await stock(main, shop)).toBe(15);

    for (const till of [north, northOffline]) await till.engine.sync("poll");
    await receiveTransfer(north.db, on(north), transferUid);
    expect(await north.engine.sync("local")).toMatchObject({ ok: true });
    expect(await stock(north, NORTH)).toBe(5);

    // The other north till received the same transfer before it heard of the first receipt.
    const { receiptUid } = await receiveTransfer(northOffline.db, on(northOffline), transferUid);
    expect(await stock(northOffline, NORTH)).toBe(5);
    await northOffline.engine.sync("local");
    expect(await readReceivedElsewhere(northOffline.db)).toEqual([{ transferUid, receiptUid, repairedAt: expect.any(Number) }]);
    expect(await northOffline.db.all(`SELECT * FROM "stock_transfer_receipts" WHERE "uid" = ?`, [receiptUid])).toEqual([]);
    expect(await northOffline.db.all(`SELECT * FROM "outbox"`)).toEqual([]);
    expect(await stock(northOffline, NORTH)).toBe(5);

    // The stand-in holds one transfer and one receipt, each with who made it.
    const h = tills.harness();
    const watcher = await h.tokenFor("01J000000000000000000WATCH");
    const log = (await h.call("GET", "/api/sync/pull?since=0&limit=1000", { token: watcher })).body.events as { tableName: string; payload: Record<string, unknown> }[];
    const staffOf = (table: string) => log.filter((e) => e.tableName === table).map((e) => e.payload.staff_uid);
    expect([staffOf("stock_transfers"), staffOf("stock_transfer_receipts")]).toEqual([["staff-main"], ["staff-north"]]);

    // Everyone ends with the same figures: 15 at the main branch, 5 at the north.
    await main.engine.sync("poll");
    expect([await stock(main, shop), await stock(main, NORTH)]).toEqual([15, 5]);
  });
});
