import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { SECRET_COLUMNS } from "./replica-ddl.generated";
import { type ReconcileNotice, applySchema } from "./reconcile";
import { columnSql } from "./schema/render";
import { replicaStatements } from "./schema/statements";
import { replicaTables } from "./schema/tables";
import { quoteName } from "./sql-name";
import type { StatementDriver } from "./statement-driver";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";

const NOW = "2024-01-01T00:00:00Z";

/** A table as an earlier build made it: the declared one with some columns left out, changed or added. */
function oldTable(
  name: string,
  { without = [], change = {}, extra = [] }: { without?: string[]; change?: Record<string, string>; extra?: string[] },
): string {
  const declared = replicaTables.find((t) => t.name === name)?.columns ?? [];
  const columns = declared.filter((c) => !without.includes(c.name)).map((c) => change[c.name] ?? columnSql(c));
  return `CREATE TABLE ${quoteName(name)} (${[...columns, ...extra].join(", ")})`;
}

describe.skipIf(!(await replicaDoorsReady()))("applySchema through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  let files = 0;

  /** A fresh database file holding the given old-build statements. */
  async function oldFile(...statements: string[]): Promise<StatementDriver> {
    const db = await replicas.open(`wendrilo-reconcile-${++files}.sqlite3`);
    for (const statement of statements) await db.exec(statement);
    return db;
  }

  // Every prepare runs the apply inside one transaction, with the secret columns withheld.
  const prepare = (db: StatementDriver, statements = replicaStatements()) =>
    db.transaction((tx) => applySchema(tx, statements, { withheldColumns: SECRET_COLUMNS }));

  const columnsOf = async (db: StatementDriver, table: string) =>
    Object.fromEntries(
      (await db.all<{ name: string; notnull: number }>(`PRAGMA table_info("${table}")`)).map((c) => [c.name, c.notnull]),
    );

  const namesOf = async (db: StatementDriver, type: string, table: string) =>
    (
      await db.all<{ name: string }>(
        `SELECT "name" FROM "sqlite_master" WHERE "type" = ? AND "tbl_name" = ? AND "sql" IS NOT NULL ORDER BY "name"`,
        [type, table],
      )
    ).map((r) => r.name);

  it("creates a new file silently, and a second apply changes nothing", async () => {
    const db = await oldFile();
    expect(await prepare(db)).toEqual([]);
    expect(await prepare(db)).toEqual([]);
  });

  it("adds a declared nullable column that an old file lacks, keeping its rows", async () => {
    const db = await oldFile(
      oldTable("products", { without: ["online_price_minor"] }),
      `INSERT INTO "products" ("uid", "tenant_id", "name_ar", "created_at", "updated_at") VALUES ('p1', 't1', 'شاي', '${NOW}', '${NOW}')`,
    );
    expect(await prepare(db)).toEqual([
      {
        kind: "column_added",
        table: "products",
        column: "online_price_minor",
        sql: 'ALTER TABLE "products" ADD COLUMN "online_price_minor" INTEGER',
      },
    ]);
    expect(await db.all(`SELECT "uid", "online_price_minor" FROM "products"`)).toEqual([
      { uid: "p1", online_price_minor: null },
    ]);
  });

  it("adds missing columns without the marks existing rows cannot meet, telling each to the observer", async () => {
    const db = await oldFile(`CREATE TABLE "t" ("a" TEXT)`, `INSERT INTO "t" ("a") VALUES ('old')`);
    const seen: ReconcileNotice[] = [];
    const notices = await db.transaction((tx) =>
      applySchema(
        tx,
        [
          `CREATE TABLE IF NOT EXISTS "t" ("a" TEXT, "uid" TEXT PRIMARY KEY NOT NULL, "x" TEXT NOT NULL, "y" INTEGER NOT NULL DEFAULT 0, "z" TEXT DEFAULT 'none')`,
        ],
        { onNotice: (n) => seen.push(n) },
      ),
    );
    const added = (column: string, sql: string): ReconcileNotice => ({ kind: "column_added", table: "t", column, sql });
    expect(notices).toEqual([
      { kind: "not_null_relaxed", table: "t", column: "uid" },
      { kind: "primary_key_dropped", table: "t", column: "uid" },
      added("uid", 'ALTER TABLE "t" ADD COLUMN "uid" TEXT'),
      { kind: "not_null_relaxed", table: "t", column: "x" },
      added("x", 'ALTER TABLE "t" ADD COLUMN "x" TEXT'),
      added("y", 'ALTER TABLE "t" ADD COLUMN "y" INTEGER NOT NULL DEFAULT 0'),
      added("z", `ALTER TABLE "t" ADD COLUMN "z" TEXT DEFAULT 'none'`),
    ]);
    expect(seen).toEqual(notices);
    expect(await db.all(`SELECT * FROM "t"`)).toEqual([{ a: "old", uid: null, x: null, y: 0, z: "none" }]);
  });

  it("rebuilds a table whose live NOT NULL the declaration dropped: rows and indexes stay, undeclared columns go", async () => {
    const db = await oldFile(
      oldTable("categories", { change: { name_en: '"name_en" TEXT NOT NULL' }, extra: ['"legacy_colour" TEXT'] }),
      `CREATE INDEX "categories_tenant_id_index" ON "categories" ("tenant_id")`,
      `INSERT INTO "categories" ("uid", "tenant_id", "name_ar", "name_en", "sort_order", "created_at", "updated_at", "legacy_colour") VALUES ('c1', 't1', 'مشروبات', 'Drinks', 3, '${NOW}', '${NOW}', 'red')`,
      // Left by a run that stopped half way; its shape no longer fits.
      `CREATE TABLE "categories__wn_rebuild" ("uid" TEXT, "stale" TEXT)`,
    );
    expect(await prepare(db)).toEqual([
      { kind: "not_null_relaxed", table: "categories", column: "name_en" },
      { kind: "table_rebuilt", table: "categories", columns: ["name_en"] },
    ]);
    expect(await db.all(`SELECT "uid", "name_en", "sort_order", "created_at" FROM "categories"`)).toEqual([
      { uid: "c1", name_en: "Drinks", sort_order: 3, created_at: NOW },
    ]);
    const columns = await columnsOf(db, "categories");
    expect(columns).not.toHaveProperty("legacy_colour");
    expect(columns).toMatchObject({ name_en: 0, name_ar: 1, tenant_id: 1 });
    expect(await namesOf(db, "index", "categories")).toEqual([
      "categories_parent_uid_index",
      "categories_tenant_id_index",
    ]);
    expect(await namesOf(db, "table", "categories__wn_rebuild")).toEqual([]);
    expect(await prepare(db)).toEqual([]);
  });

  it("refuses to rebuild a table declared with table-level constraints and goes on", async () => {
    const db = await oldFile(`CREATE TABLE "pairs" ("a" TEXT NOT NULL, "b" TEXT)`);
    const notices = await db.transaction((tx) =>
      applySchema(tx, [
        `CREATE TABLE IF NOT EXISTS "pairs" ("a" TEXT, "b" TEXT, UNIQUE ("a", "b"))`,
        `CREATE INDEX IF NOT EXISTS "pairs_b_index" ON "pairs" ("b")`,
      ]),
    );
    expect(notices).toEqual([
      {
        kind: "rebuild_refused",
        table: "pairs",
        reason: '"pairs" carries 1 table-level constraint(s); rebuilding it from parsed columns would drop them',
      },
    ]);
    expect(await columnsOf(db, "pairs")).toEqual({ a: 1, b: 0 });
    expect(await namesOf(db, "index", "pairs")).toEqual(["pairs_b_index"]);
  });

  const staff = (uid: string, pin: string | null) =>
    `INSERT INTO "staff_users" ("uid", "tenant_id", "name", "created_at", "updated_at", "pin_hash") VALUES ('${uid}', 't1', 'سارة', '${NOW}', '${NOW}', ${pin === null ? "NULL" : `'${pin}'`})`;
  const addStaff = (db: StatementDriver) =>
    db.run(`INSERT INTO "staff_users" ("uid", "tenant_id", "name", "created_at", "updated_at") VALUES (?, ?, ?, ?, ?)`, [
      "s9",
      "t1",
      "Omar",
      NOW,
      NOW,
    ]);

  it("erases secret values once, with one notice, and none at the next prepare", async () => {
    const db = await oldFile(
      oldTable("staff_users", { extra: ['"pin_hash" TEXT'] }),
      staff("s1", "pbkdf2$1"),
      staff("s2", "pbkdf2$2"),
      staff("s3", null),
    );
    expect(await prepare(db)).toEqual([{ kind: "secret_column_erased", table: "staff_users", column: "pin_hash", rows: 2 }]);
    expect(await db.all(`SELECT COUNT(*) AS n FROM "staff_users" WHERE "pin_hash" IS NULL`)).toEqual([{ n: 3 }]);
    expect(await prepare(db)).toEqual([]);
  });

  it.each([
    { why: "without a default", clause: "NOT NULL" },
    { why: "with a default the erase cannot overwrite", clause: "NOT NULL DEFAULT ''" },
  ])("opens an old file whose secret column is NOT NULL $why: the rebuild drops it", async ({ clause }) => {
    const db = await oldFile(
      oldTable("staff_users", { extra: [`"pin_hash" TEXT ${clause}`] }),
      staff("s1", "pbkdf2$1"),
      staff("s2", "pbkdf2$2"),
    );
    expect(await prepare(db)).toEqual([
      { kind: "table_rebuilt", table: "staff_users", columns: ["pin_hash"] },
      { kind: "secret_column_erased", table: "staff_users", column: "pin_hash", rows: 2 },
    ]);
    expect(await columnsOf(db, "staff_users")).not.toHaveProperty("pin_hash");
    expect(await db.all(`SELECT "uid" FROM "staff_users" ORDER BY "uid"`)).toEqual([{ uid: "s1" }, { uid: "s2" }]);
    await addStaff(db);
    expect(await prepare(db)).toEqual([]);
  });

  it("drops an undeclared NOT NULL column without a default, which would refuse every insert", async () => {
    const db = await oldFile(
      oldTable("staff_users", { extra: ['"badge" TEXT NOT NULL', `"grade" TEXT NOT NULL DEFAULT 'a'`] }),
    );
    await expect(addStaff(db)).rejects.toThrow(/NOT NULL constraint failed: staff_users\.badge/);
    expect(await prepare(db)).toEqual([{ kind: "table_rebuilt", table: "staff_users", columns: ["badge"] }]);
    await addStaff(db);
    expect(await columnsOf(db, "staff_users")).not.toHaveProperty("grade");
  });

  it("takes a column differing only in letter case for the declared one, as SQLite does", async () => {
    const db = await oldFile(
      oldTable("products", { change: { name_ar: '"Name_Ar" TEXT NOT NULL', name_en: '"NAME_EN" TEXT NOT NULL' } }),
      `INSERT INTO "products" ("uid", "tenant_id", "Name_Ar", "NAME_EN", "created_at", "updated_at") VALUES ('p1', 't1', 'شاي', 'Tea', '${NOW}', '${NOW}')`,
    );
    const notices = await prepare(db);
    expect(notices).toEqual([
      { kind: "not_null_relaxed", table: "products", column: "name_en" },
      { kind: "table_rebuilt", table: "products", columns: ["name_en"] },
    ]);
    expect(await db.all(`SELECT "uid", "name_ar", "name_en" FROM "products"`)).toEqual([{ uid: "p1", name_ar: "شاي", name_en: "Tea" }]);
    expect(await prepare(db)).toEqual([]);
  });

  it("brings the unique keys of an old file to live rows only, so a deleted row's key can be used again", async () => {
    const db = await oldFile(
      oldTable("products", {}),
      `CREATE UNIQUE INDEX "products_tenant_id_sku_index" ON "products" ("tenant_id", "sku")`,
      `CREATE UNIQUE INDEX "products_tenant_id_plu_index" ON "products" ("tenant_id", "plu")`,
      oldTable("coupons", {}),
      `CREATE UNIQUE INDEX "coupons_tenant_id_code_index" ON "coupons" ("tenant_id", "code")`,
      oldTable("store_settings", {}),
      `CREATE UNIQUE INDEX "store_settings_tenant_id_key_index" ON "store_settings" ("tenant_id", "key")`,
    );
    await prepare(db);
    const gone = `${NOW}`;
    for (const [table, columns] of [
      ["products", `"name_ar", "sku", "plu"`],
      ["coupons", `"value", "code"`],
      ["store_settings", `"value", "key"`],
    ] as const) {
      const values = columns.split(", ").map(() => "'1'").join(", ");
      const row = (uid: string, deletedAt: string | null) =>
        db.run(
          `INSERT INTO ${quoteName(table)} ("uid", "tenant_id", ${columns}, "created_at", "updated_at", "deleted_at") VALUES (?, 't1', ${values}, ?, ?, ?)`,
          [uid, NOW, NOW, deletedAt],
        );
      await row(`${table}-deleted`, gone);
      await row(`${table}-live`, null);
      await expect(row(`${table}-twin`, null)).rejects.toThrow(/UNIQUE constraint failed/);
    }
    expect(await namesOf(db, "index", "store_settings")).toEqual(["store_settings_live_key_key", "store_settings_tenant_id_index"]);
  });

  it("opens a file whose old rows break a unique index, and adds the index once they no longer do", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const db = await oldFile(
      oldTable("coupons", {}),
      ...["c1", "c2"].map(
        (uid) => `INSERT INTO "coupons" ("uid", "tenant_id", "code", "value", "created_at", "updated_at") VALUES ('${uid}', 't1', 'EID', 10, '${NOW}', '${NOW}')`,
      ),
    );
    await prepare(db);
    expect(warn).toHaveBeenCalledWith(expect.stringMatching(/^\[wendrilo\] replica: rows already stored break a unique index, which is left out until the next open: CREATE UNIQUE INDEX IF NOT EXISTS "coupons_live_code_key" .*UNIQUE constraint failed/));
    expect(await namesOf(db, "index", "coupons")).toEqual(["coupons_tenant_id_index"]);
    expect(await db.all(`SELECT "uid" FROM "coupons" ORDER BY "uid"`)).toEqual([{ uid: "c1" }, { uid: "c2" }]);
    expect(await namesOf(db, "table", "outbox")).toEqual(["outbox"]);

    await db.run(`UPDATE "coupons" SET "deleted_at" = ? WHERE "uid" = 'c2'`, [NOW]);
    await prepare(db);
    expect(await namesOf(db, "index", "coupons")).toEqual(["coupons_live_code_key", "coupons_tenant_id_index"]);
    warn.mockRestore();
  });

  it("throws on a failing statement, and the prepare's transaction leaves the file as it was", async () => {
    const db = await oldFile();
    await expect(
      prepare(db, [
        `CREATE TABLE IF NOT EXISTS "fresh" ("a" TEXT)`,
        `CREATE INDEX IF NOT EXISTS "i" ON "gone" ("a")`,
      ]),
    ).rejects.toThrow(/no such table: main\.gone/);
    expect(await namesOf(db, "table", "fresh")).toEqual([]);
  });
});
