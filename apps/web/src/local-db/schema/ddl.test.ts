import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { OUTBOX_INSERT_SQL, REPLICA_DDL, SYNCED_TABLES, ZATCA_DDL } from "../replica-ddl.generated";
import type { StatementDriver } from "../statement-driver";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { insertRows } from "../testing/shop-fixture";
import { GENERATED_MODULE_PATH, renderDdlModule } from "./render";
import { replicaStatements } from "./statements";
import { branchScopedTables, syncedTables } from "./tables";

const kinds = (statements: string[]) => ({
  tables: statements.filter((s) => s.startsWith("CREATE TABLE IF NOT EXISTS ")).length,
  indexes: statements.filter((s) => /^CREATE (UNIQUE )?INDEX IF NOT EXISTS /.test(s)).length,
  drops: statements.filter((s) => s.startsWith("DROP ")),
});

describe("the generated schema module", () => {
  it("is up to date with the table declarations (npm run generate:ddl -w apps/web)", () => {
    const committed = readFileSync(fileURLToPath(new URL(`../../../${GENERATED_MODULE_PATH}`, import.meta.url)), "utf8");
    expect(committed).toBe(renderDdlModule());
  });

  it("splits into the main schema's statements, none empty, each table followed by its indexes", () => {
    const statements = replicaStatements();
    expect(statements).toHaveLength(251);
    expect(statements.filter((s) => s === "")).toEqual([]);
    expect(kinds(statements)).toEqual({
      tables: 70,
      indexes: 174,
      drops: [
        'DROP INDEX IF EXISTS "product_units_tenant_id_barcode_index"',
        'DROP INDEX IF EXISTS "products_tenant_id_barcode_index"',
        'DROP INDEX IF EXISTS "products_tenant_id_sku_index"',
        'DROP INDEX IF EXISTS "products_tenant_id_plu_index"',
        'DROP INDEX IF EXISTS "coupons_tenant_id_code_index"',
        'DROP INDEX IF EXISTS "store_settings_tenant_id_key_index"',
        'DROP TABLE IF EXISTS "roles"',
      ],
    });
    expect(statements.slice(0, 3)).toEqual([
      expect.stringMatching(/^CREATE TABLE IF NOT EXISTS "categories" \(/),
      'CREATE INDEX IF NOT EXISTS "categories_tenant_id_index" ON "categories" ("tenant_id")',
      'CREATE INDEX IF NOT EXISTS "categories_parent_uid_index" ON "categories" ("parent_uid")',
    ]);
    expect(statements.slice(-3).every((s) => s.startsWith("DROP "))).toBe(true);
  });

  it("keeps the invoice chain's seven statements apart from the main text", () => {
    expect(kinds([...ZATCA_DDL])).toEqual({ tables: 3, indexes: 4, drops: [] });
    expect(REPLICA_DDL).not.toContain('"zatca_chain_state"');
  });

  it("names the synced tables: every main table but outbox and meta", () => {
    const mainTables = replicaStatements()
      .map((s) => /^CREATE TABLE IF NOT EXISTS "(\w+)"/.exec(s)?.[1])
      .filter((name) => name !== undefined);
    expect(SYNCED_TABLES).toHaveLength(68);
    expect([...SYNCED_TABLES, "outbox", "meta"]).toEqual(mainTables);
  });

  it("follows the synced tables' conventions", () => {
    const has = (name: string) => syncedTables.filter((t) => t.columns.some((c) => c.name === name)).length;
    const tenantIndexed = syncedTables.filter((t) =>
      t.indexes.some((i) => !i.unique && i.columns.length === 1 && i.columns[0] === "tenant_id"),
    ).length;
    expect({
      keyedByUid: syncedTables.filter((t) => t.columns[0]?.name === "uid" && t.columns[0].primaryKey).length,
      tenant: syncedTables.filter((t) => t.columns[1]?.name === "tenant_id" && t.columns[1].notNull).length,
      createdAt: has("created_at"),
      updatedAt: has("updated_at"),
      deletedAt: has("deleted_at"),
      branch: has("branch_uid"),
      tenantIndexed,
    }).toEqual({ keyedByUid: 68, tenant: 68, createdAt: 68, updatedAt: 53, deletedAt: 51, branch: 21, tenantIndexed: 62 });
    // The branch stamp and the applier's branch fill write this column in each of these tables.
    const branchColumnMissing = branchScopedTables.filter(
      (name) => !syncedTables.find((t) => t.name === name)?.columns.some((c) => c.name === "branch_uid"),
    );
    expect(branchColumnMissing).toEqual([]);
  });
});

describe.skipIf(!(await replicaDoorsReady()))("the schema on a real shop database", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  beforeAll(async () => {
    replicas = new ReplicaDoors();
    db = await replicas.open("wendrilo-schema-test.sqlite3");
    for (const statement of [...replicaStatements(), ...ZATCA_DDL]) await db.exec(statement);
  });
  afterAll(() => replicas.close());

  it("applies every statement through the exec door on an empty file", async () => {
    const objects = await db.all<{ type: string; n: number }>(
      `SELECT "type", COUNT(*) AS n FROM "sqlite_master" WHERE "sql" IS NOT NULL GROUP BY "type" ORDER BY "type"`,
    );
    expect(objects).toEqual([
      { type: "index", n: 178 },
      { type: "table", n: 73 },
    ]);
  });

  it.each([
    ["products", "barcode", "products_live_barcode_key"],
    ["products", "sku", "products_live_sku_key"],
    ["products", "plu", "products_live_plu_key"],
    ["product_units", "barcode", "product_units_live_barcode_key"],
    ["coupons", "code", "coupons_live_code_key"],
    ["store_settings", "key", "store_settings_live_key_key"],
  ])("holds %s.%s unique among live rows only", async (table, column) => {
    const tenant = `t-${table}-${column}`;
    const row = (uid: string, value: string | null, deletedAt: string | null = null) =>
      insertRows(db, tenant, table, [{ uid: `${column}-${uid}`, [column]: value, deleted_at: deletedAt }]);
    await row("old", "628100", "2024-02-01T00:00:00Z");
    await row("live", "628100");
    if (column !== "key" && column !== "code") {
      await row("none-1", null);
      await row("none-2", null);
    }
    await expect(row("again", "628100")).rejects.toThrow(`UNIQUE constraint failed: ${table}.tenant_id, ${table}.${column}`);
  });

  it("numbers outbox events from 1, and again from 1 once the outbox is emptied", async () => {
    const event = (uid: string) => db.run(OUTBOX_INSERT_SQL, [uid, "products", "insert", "p1", "{}", "2024-01-01T00:00:00Z"]);
    for (const uid of ["e1", "e2", "e3", "e4", "e5"]) await event(uid);
    expect(await db.all(`SELECT "seq" FROM "outbox" ORDER BY "seq"`)).toEqual([1, 2, 3, 4, 5].map((seq) => ({ seq })));
    await db.run(`DELETE FROM "outbox" WHERE "uid" IN (?, ?, ?, ?, ?)`, ["e1", "e2", "e3", "e4", "e5"]);
    await event("e6");
    expect(await db.get(`SELECT "seq" FROM "outbox" WHERE "uid" = ?`, ["e6"])).toEqual({ seq: 1 });
  });
});
