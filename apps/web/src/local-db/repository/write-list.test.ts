import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { freshShopDatabase } from "../testing/shop-fixture";
import { WriteList } from "./write-list";

describe.skipIf(!(await replicaDoorsReady()))("a write list through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  it("gives rows inserted many to a statement events whose seq follow one another, between single inserts", async () => {
    const db = await freshShopDatabase(replicas);
    let ids = 0;
    const at = "2024-05-01T10:00:00.000Z";
    const category = (uid: string) => ({ uid, tenant_id: "shop-1", name_ar: uid, created_at: at, updated_at: at });
    const many = Array.from({ length: 450 }, (_, i) => category(`c${String(i).padStart(3, "0")}`));
    const writes = new WriteList(() => `e${String(++ids).padStart(4, "0")}`, at);
    writes.insert("categories", category("first"));
    writes.insertMany("categories", many);
    writes.insert("categories", category("last"));
    await db.transaction((tx) => writes.send(tx));
    const events = await db.all<{ seq: number; row_uid: string; payload: string }>(`SELECT "seq", "row_uid", "payload" FROM "outbox" ORDER BY "seq"`);
    expect(events.map((e) => e.seq)).toEqual(Array.from({ length: 452 }, (_, i) => i + 1));
    expect(events.map((e) => e.row_uid)).toEqual(["first", ...many.map((c) => c.uid), "last"]);
    expect(JSON.parse(events[300]!.payload)).toEqual(many[299]);
    expect(await db.get(`SELECT COUNT(*) AS "n" FROM "categories"`)).toEqual({ n: 452 });
  });
});
