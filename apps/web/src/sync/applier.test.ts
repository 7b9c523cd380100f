// The applier through the real database commands: every statement passes the
// statement gate and SQLite, on a shop database with the full schema.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { quoteName } from "../local-db/sql-name";
import type { StatementDriver } from "../local-db/statement-driver";
import { createTransactionRunner } from "../local-db/transaction";
import { replicaStatements } from "../local-db/schema/statements";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { DesktopError } from "../platform/errors";
import { createEventApplier, type ApplyEvent } from "./applier";
import { readCursor, writeCursor, clearCursor } from "./cursor";

const SHOP = "01JSHOP0000000000000000000";
const T1 = "2025-05-01T10:00:00.000Z";
const T2 = "2025-05-01T11:00:00.000Z";

const invoice = (fields: Record<string, unknown> = {}) => ({
  invoice_number: "INV-1", currency: "SAR", sold_at: T1, total: 1150, created_at: T1, updated_at: T1, ...fields,
});
const movement = { product_uid: "P1", qty_delta: -2, reason: "sale", created_at: T1 };
const ev = (tableName: string, rowUid: string, payload: Record<string, unknown>, extra: Partial<ApplyEvent> = {}): ApplyEvent => ({
  tableName, action: "insert", rowUid, payload, version: 1, ...extra,
});

const ready = await replicaDoorsReady();

describe.skipIf(!ready)("applying pulled events", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  let file = 0;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  beforeEach(async () => {
    db = await replicas.open(`applier-${file++}.sqlite3`);
    for (const statement of replicaStatements()) await db.exec(statement);
  });

  const apply = (events: ApplyEvent[], tenantId = SHOP) =>
    db.transaction((tx) => createEventApplier({ tenantId }).apply(tx, events));
  const row = (table: string, uid: string) => db.get(`SELECT * FROM ${quoteName(table)} WHERE "uid" = ?`, [uid]);
  const count = (table: string) => db.get<{ n: number }>(`SELECT count(*) AS n FROM ${quoteName(table)}`).then((r) => r!.n);

  it("keeps the insert-only columns of the first insert on a later update", async () => {
    await apply([ev("invoices", "I1", invoice({ branch_uid: "B2" }))]);
    const result = await apply([
      ev("invoices", "I1", { invoice_number: "INV-99", currency: "EGP", total: 999, updated_at: T2, created_at: T2 }, { action: "update" }),
    ]);
    expect(result).toEqual({ applied: 1, skipped: 0, failed: 0, lastError: null });
    expect(await row("invoices", "I1")).toMatchObject({
      invoice_number: "INV-1", currency: "SAR", total: 999, created_at: T1, updated_at: T2, branch_uid: "B2",
    });
  });

  it("inserts on an update of a missing row, filling the main branch and the creation time", async () => {
    await apply([ev("invoices", "I2", { ...invoice(), created_at: undefined, updated_at: T2, notes: { a: [1] }, total: true }, { action: "update" })]);
    expect(await row("invoices", "I2")).toMatchObject({
      tenant_id: SHOP, branch_uid: SHOP, created_at: T2, notes: '{"a":[1]}', total: 1,
    });
  });

  it("never updates or deletes an append-only row", async () => {
    await apply([ev("stock_movements", "M1", movement)]);
    const result = await apply([
      ev("stock_movements", "M1", { ...movement, qty_delta: 5 }, { action: "update" }),
      ev("stock_movements", "M1", {}, { action: "delete" }),
    ]);
    expect(result).toMatchObject({ applied: 1, skipped: 1, failed: 0 });
    expect(await row("stock_movements", "M1")).toMatchObject({ qty_delta: -2, branch_uid: SHOP });
  });

  it("skips a stale copy relayed by the hub, but lets the cloud's copy through", async () => {
    await apply([ev("products", "P1", { name_ar: "شاي", created_at: T1, updated_at: T2 })]);
    const older = { name_ar: "قهوة", created_at: T1, updated_at: T1 };
    expect(await apply([ev("products", "P1", older, { version: 0 })])).toMatchObject({ applied: 0, skipped: 1 });
    expect(await row("products", "P1")).toMatchObject({ name_ar: "شاي" });
    expect(await apply([ev("products", "P1", older, { version: 5 })])).toMatchObject({ applied: 1, skipped: 0 });
    expect(await row("products", "P1")).toMatchObject({ name_ar: "قهوة", updated_at: T1 });
  });

  it("merges two tills' copies of a table order instead of overwriting one", async () => {
    const line = (id: string, fields: Record<string, unknown> = {}) => ({ id, productName: `dish ${id}`, qty: 1, ...fields });
    await apply([ev("table_orders", "O1", {
      table_uid: "TB1", created_at: T1, updated_at: T2,
      items: [line("A", { kitchenSentAt: T1, kitchenSentQty: 1 }), line("B")],
    })]);
    // The other till's copy is older, still has B, and removed A after the kitchen saw it.
    await apply([ev("table_orders", "O1", {
      table_uid: "TB1", created_at: T1, updated_at: T1,
      items: { version: 3, lines: [line("B", { kitchenSentAt: T1 }), line("C"), { id: "A", removedAt: T1 }] },
    }, { action: "update" })]);
    const held = await row("table_orders", "O1");
    expect(held!.updated_at).toBe(T2);
    expect(JSON.parse(held!.items as string)).toEqual([
      line("B", { kitchenSentAt: T1, kitchenSentQty: 1 }),
      line("C"),
      { id: "A", removedAt: T1 },
    ]);
  });

  it("ignores what is not the shop's to write", async () => {
    await db.run('INSERT INTO "meta" ("key", "value") VALUES (?, ?)', ["sync_cursor", "7"]);
    const before = await db.all('SELECT "type", "name", "sql" FROM "sqlite_master" ORDER BY "name"');
    const result = await apply([
      ev("products", "P2", { name_ar: "ماء", 'name" = 1 --': "x", "name_ar\" = 'x'": "y", created_at: T1, updated_at: T1 }),
      ev("meta", "sync_cursor", { key: "sync_cursor", value: "0" }),
      ev("outbox", "E1", { table_name: "products", action: "insert", row_uid: "P9", payload: "{}", created_at: T1 }),
      ev("sqlite_master", "x", { name: "products", sql: "DROP TABLE products" }),
      ev("products", "P3", { name_ar: "غريب", tenant_id: "OTHER", created_at: T1, updated_at: T1 }),
      ev("products", "", { name_ar: "بلا معرف", created_at: T1, updated_at: T1 }),
    ]);
    expect(result).toMatchObject({ applied: 1, skipped: 5, failed: 0 });
    expect(await row("products", "P2")).toMatchObject({ name_ar: "ماء", tenant_id: SHOP });
    expect(await count("products")).toBe(1);
    expect(await count("outbox")).toBe(0);
    expect(await readCursor(db)).toBe(7);
    expect(await db.all('SELECT "type", "name", "sql" FROM "sqlite_master" ORDER BY "name"')).toEqual(before);
  });

  it("counts a row that breaks a constraint as failed and applies the rest of the page", async () => {
    const result = await db.transaction(async (tx) => {
      const outcome = await createEventApplier({ tenantId: SHOP }).apply(tx, [
        ev("products", "P4", { created_at: T1, updated_at: T1 }),
        ev("products", "P5", { name_ar: "خبز", created_at: T1, updated_at: T1 }),
      ]);
      await writeCursor(tx, 12);
      return outcome;
    });
    expect(result).toMatchObject({ applied: 1, failed: 1, lastError: expect.stringMatching(/^products\/P4: .*NOT NULL constraint failed/) });
    expect(await readCursor(db)).toBe(12);
  });

  it("refuses to fill a branch without a tenant uid", async () => {
    const result = await apply([ev("invoices", "I3", invoice())], "");
    expect(result).toMatchObject({ failed: 1, lastError: "invoices/I3: a tenant uid is required to name its main branch" });
  });

  it("abandons the page and its cursor when the disk fills mid-page", async () => {
    await db.run('INSERT INTO "meta" ("key", "value") VALUES (?, ?)', ["sync_cursor", "3"]);
    const full = failingAt(db, 3, new DesktopError("DATABASE_ERROR", "local database error: database or disk is full"));
    const page = full.transaction(async (tx) => {
      await createEventApplier({ tenantId: SHOP }).apply(tx, [
        ev("products", "P6", { name_ar: "أ", created_at: T1, updated_at: T1 }),
        ev("products", "P7", { name_ar: "ب", created_at: T1, updated_at: T1 }),
        ev("products", "P8", { name_ar: "ج", created_at: T1, updated_at: T1 }),
      ]);
      await writeCursor(tx, 9);
    });
    await expect(page).rejects.toThrow("database or disk is full");
    expect(await count("products")).toBe(0);
    expect(await readCursor(db)).toBe(3);
  });

  it.each([
    ["12", 12],
    ["0", 0],
    ["-1", null],
    ["1.5", null],
    ["9007199254740992", null],
    ["abc", null],
    [null, null],
  ])("reads a stored cursor %j as %j", async (stored, expected) => {
    await db.run('INSERT INTO "meta" ("key", "value") VALUES (?, ?)', ["sync_cursor", stored]);
    expect(await readCursor(db)).toBe(expected);
    await db.transaction(async (tx) => clearCursor(tx));
    expect(await readCursor(db)).toBeNull();
  });
});

/** The driver with its n-th write statement (counting from 1) failing as given. */
function failingAt(driver: StatementDriver, n: number, error: Error): StatementDriver {
  let writes = 0;
  const wrapped: StatementDriver = {
    exec: (sql) => driver.exec(sql),
    run: async (sql, params) => {
      writes += 1;
      if (writes === n) throw error;
      return driver.run(sql, params);
    },
    all: (sql, params) => driver.all(sql, params),
    get: (sql, params) => driver.get(sql, params),
    transaction: (fn) => runner(fn),
  };
  const runner = createTransactionRunner(wrapped);
  return wrapped;
}
