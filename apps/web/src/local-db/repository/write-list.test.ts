import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { freshShopDatabase } from "../testing/shop-fixture";
import { packIds } from "./packed-ids";
import { WriteList } from "./write-list";

describe.skipIf(!(await replicaDoorsReady()))("a write list through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  it("writes rows the database makes itself with ids by place, their events in seq between single inserts", async () => {
    const db = await freshShopDatabase(replicas);
    let ids = 0;
    const at = "2024-05-01T10:00:00.000Z";
    const category = (uid: string) => ({ uid, tenant_id: "shop-1", name_ar: uid, created_at: at, updated_at: at });
    // Ids of two to four characters: packed to one width and trimmed back.
    const writes = new WriteList(() => `e${++ids}`, at);
    writes.insert("categories", category("first"));
    // 450 rows placed in the reverse order of their names, with ids made for 460.
    const columns = ["tenant_id", "name_ar", "created_at", "updated_at"];
    writes.insertSelect(
      "categories",
      columns,
      {
        sql:
          `WITH RECURSIVE "n"("i") AS (SELECT 0 UNION ALL SELECT "i" + 1 FROM "n" WHERE "i" < 449) ` +
          `SELECT 449 - "i" AS "place", ? AS "tenant_id", printf('c%03d', "i") AS "name_ar", ? AS "created_at", ? AS "updated_at" FROM "n"`,
        params: ["shop-1", at, at],
      },
      460,
    );
    writes.insertSelect("categories", columns, { sql: `SELECT 0 AS "place", ${columns.map((c) => `'' AS "${c}"`).join(", ")} WHERE 0`, params: [] }, 0);
    writes.insert("categories", category("last"));
    await db.transaction((tx) => writes.send(tx));

    const placed = Array.from({ length: 450 }, (_, place) => ({ uid: `e${2 + place}`, name_ar: `c${String(449 - place).padStart(3, "0")}` }));
    expect(await db.all(`SELECT "uid", "name_ar" FROM "categories" WHERE "uid" LIKE 'e%' ORDER BY "name_ar" DESC`)).toEqual(placed);
    const events = await db.all<{ uid: string; seq: number; row_uid: string; payload: string }>(
      `SELECT "uid", "seq", "row_uid", "payload" FROM "outbox" ORDER BY "seq"`,
    );
    expect(events.map((e) => e.seq)).toEqual(Array.from({ length: 452 }, (_, i) => i + 1));
    expect(events.map((e) => e.row_uid)).toEqual(["first", ...placed.map((row) => row.uid), "last"]);
    expect(events.map((e) => e.uid)).toEqual(["e1", ...placed.map((_, place) => `e${462 + place}`), "e922"]);
    expect(JSON.parse(events[300]!.payload)).toEqual({ ...category(placed[299]!.name_ar), uid: placed[299]!.uid });
    expect(await db.get(`SELECT COUNT(*) AS "n" FROM "categories"`)).toEqual({ n: 452 });
  });
});

describe("packed ids", () => {
  it("pads ids to one width and refuses those a slot cannot carry", () => {
    expect(packIds(["a", "bcd", "ef"])).toEqual({ text: "a  bcdef ", width: 3 });
    expect(packIds([])).toEqual({ text: "", width: 0 });
    for (const bad of ["", "a b", "id ", "مرحبا", "a\u0000"]) expect(() => packIds(["ok", bad])).toThrow(RangeError);
  });
});
