import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { StatementDriver } from "../local-db/statement-driver";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { readReceiptSettings, receiptSettingValues, RECEIPT_DEFAULTS } from "./receipt-settings";
import { readStoreSettings, writeStoreSettings } from "./store-settings";

const ready = await replicaDoorsReady();
const SHOP = "shop-1";

describe.skipIf(!ready)("receipt settings in the shop database", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  let ids = 0;
  const context = (now: string) => ({ tenantId: SHOP, now, newUid: () => `01JUID${String(++ids).padStart(20, "0")}` });

  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  beforeEach(async () => {
    db = await freshShopDatabase(replicas);
  });

  it("upserts each setting on its key, keeping an existing row's uid, each with its outbox event", async () => {
    await insertRows(db, SHOP, "store_settings", [
      { uid: "EXISTING-PAPER", key: "receipt.paper", value: "80" },
      { uid: "DELETED-HEADER", key: "receipt.header", value: "old", deleted_at: "2024-01-01T00:00:00.000Z" },
      { uid: "OTHER-SHOP", tenant_id: "shop-2", key: "receipt.footer", value: "theirs" },
    ]);
    const settings = { ...RECEIPT_DEFAULTS, header: "Welcome", paper: "58" as const, autoPrint: true };
    await writeStoreSettings(db, receiptSettingValues(settings), context("2026-03-01T10:00:00.000Z"));

    expect(readReceiptSettings(await readStoreSettings(db, SHOP))).toEqual(settings);
    const paper = await db.get(`SELECT * FROM "store_settings" WHERE "key" = 'receipt.paper' AND "deleted_at" IS NULL`);
    expect(paper).toMatchObject({ uid: "EXISTING-PAPER", value: "58", updated_at: "2026-03-01T10:00:00.000Z" });
    expect(await readStoreSettings(db, "shop-2")).toEqual(new Map([["receipt.footer", "theirs"]]));

    const events = await db.all<{ action: string; row_uid: string; payload: string }>(
      `SELECT "action", "row_uid", "payload" FROM "outbox" WHERE "table_name" = 'store_settings' ORDER BY "seq"`,
    );
    expect(events).toHaveLength(5);
    expect(events.find((e) => e.row_uid === "EXISTING-PAPER")).toMatchObject({ action: "update" });
    for (const event of events) {
      const row = await db.get(`SELECT * FROM "store_settings" WHERE "uid" = ?`, [event.row_uid]);
      expect(JSON.parse(event.payload)).toEqual(row);
    }
  });

  it("writes nothing when one setting fails", async () => {
    const failing = { ...context("2026-03-01T10:00:00.000Z"), tenantId: null as unknown as string };
    await expect(writeStoreSettings(db, [["receipt.header", "x"]], failing)).rejects.toThrow();
    expect(await db.all(`SELECT * FROM "outbox"`)).toEqual([]);
  });

  it("leaves out rows whose key or value is not text", async () => {
    await db.run(`INSERT INTO "store_settings" ("uid", "tenant_id", "key", "value", "created_at", "updated_at") VALUES ('a', ?, 'receipt.paper', X'3538', 'x', 'x')`, [SHOP]);
    expect(await readStoreSettings(db, SHOP)).toEqual(new Map());
  });
});
