// The applier through the real database commands: every statement passes the
// statement gate and SQLite, on a shop database with the full schema.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { quoteName } from "../local-db/sql-name";
import type { StatementDriver } from "../local-db/statement-driver";
import { createTransactionRunner } from "../local-db/transaction";
import { replicaStatements } from "../local-db/schema/statements";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { DesktopError } from "../platform/errors";
import { insertRows } from "../local-db/testing/shop-fixture";
import { createEventApplier, type ApplyEvent } from "./applier";
import { dismissClash, listClashes } from "./clashes";
import { listUnheldUpdates } from "./unheld-updates";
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
    expect(result).toEqual({ applied: 1, skipped: 0, kept: 0, failed: 0, lastError: null });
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

  it("sends a page in a few statements whatever its length, its key checks among them", async () => {
    const page = Array.from({ length: 100 }, (_, i) =>
      i % 2 === 0
        ? ev("products", `P${i}`, { name_ar: "شاي", barcode: `62800${i}`, created_at: T1, updated_at: T1 })
        : ev("invoice_items", `IT${i}`, { invoice_uid: "I1", product_name: "شاي", qty: 1, unit_price: 100, total: 100, created_at: T1, updated_at: T1 }),
    ).sort((a, b) => a.tableName.localeCompare(b.tableName));
    const before = replicas.calls.length;
    expect(await apply(page)).toMatchObject({ applied: 100, failed: 0 });
    expect(replicas.calls.length - before).toBeLessThan(12);
    expect(await count("products")).toBe(50);
    expect(await count("invoice_items")).toBe(50);
  });

  it("never writes a secret column that an old file still has", async () => {
    await db.exec(`ALTER TABLE "staff_users" ADD COLUMN "pin_hash" TEXT`);
    await db.exec(`ALTER TABLE "staff_credentials" ADD COLUMN "secret_hash" TEXT`);
    const staff = { name: "ليلى", pin_hash: "$argon2id$v=19$secret", created_at: T1, updated_at: T1 };
    const credential = { staff_uid: "S1", method: "pin", secret_hash: "abc", created_at: T1, updated_at: T1 };
    const result = await apply([
      ev("staff_users", "S1", staff),
      ev("staff_users", "S1", { pin_hash: "$argon2id$v=19$other", updated_at: T2 }, { action: "update" }),
      ev("staff_credentials", "C1", credential),
    ]);
    expect(result).toMatchObject({ applied: 3, failed: 0 });
    expect(await row("staff_users", "S1")).toMatchObject({ name: "ليلى", pin_hash: null, updated_at: T2 });
    expect(await row("staff_credentials", "C1")).toMatchObject({ method: "pin", secret_hash: null });
  });

  describe("a pulled row bringing a key that a live local row holds", () => {
    const NOW = "2025-06-01T09:00:00.000Z";
    const LOCAL = "01JLOCAL000000000000000WXYZ";
    const applyAt = (events: ApplyEvent[]) =>
      db.transaction((tx) => createEventApplier({ tenantId: SHOP, now: () => new Date(NOW) }).apply(tx, events));
    const base = { created_at: T1, updated_at: T1 };
    it.each([
      { table: "products", column: "barcode", row: { name_ar: "شاي", ...base }, gives: { barcode: null } },
      { table: "products", column: "sku", row: { name_ar: "شاي", ...base }, gives: { sku: null } },
      { table: "products", column: "plu", row: { name_ar: "شاي", ...base }, gives: { plu: null } },
      { table: "product_units", column: "barcode", row: { product_uid: "P1", unit_name: "كرتون", ...base }, gives: { barcode: null } },
      { table: "coupons", column: "code", row: { value: 500, ...base }, gives: { code: "K1-WXYZ" } },
      { table: "store_settings", column: "key", row: { value: "1", ...base }, gives: { deleted_at: NOW } },
    ])("$table $column: the pulled row is stored and the local row gives up the key", async ({ table, column, row: fields, gives }) => {
      await insertRows(db, SHOP, table, [{ uid: LOCAL, [column]: "K1", ...fields }]);
      await insertRows(db, SHOP, table, [{ uid: "GONE", [column]: "K1", ...fields, deleted_at: T1 }]);

      const result = await applyAt([ev(table, "PULLED", { [column]: "K1", ...fields, updated_at: T2 })]);
      expect(result).toMatchObject({ applied: 1, failed: 0 });
      expect(await row(table, "PULLED")).toMatchObject({ [column]: "K1", deleted_at: null });
      expect(await row(table, LOCAL)).toMatchObject({ ...gives, updated_at: NOW });
      expect(await row(table, "GONE")).toMatchObject({ [column]: "K1", updated_at: T1 });

      const outbox = await db.all('SELECT "table_name", "action", "row_uid", "payload", "created_at" FROM "outbox"');
      expect(outbox).toEqual([{ table_name: table, action: "update", row_uid: LOCAL, payload: expect.any(String), created_at: NOW }]);
      expect(JSON.parse(outbox[0]!.payload as string)).toEqual({ uid: LOCAL, ...gives, updated_at: NOW });

      const clashes = await listClashes(db);
      expect(clashes).toEqual([{ id: expect.any(String), table, column, value: "K1", keptUid: "PULLED", yieldedUid: LOCAL, at: NOW }]);
      await dismissClash(db, clashes[0]!.id);
      expect(await listClashes(db)).toEqual([]);
    });

    it.each([
      { table: "products", column: "barcode", row: { name_ar: "شاي" }, gives: { barcode: null } },
      { table: "coupons", column: "code", row: { value: 500 }, gives: { code: "K1-LLED" } },
      { table: "store_settings", column: "key", row: { value: "1" }, gives: { deleted_at: NOW } },
    ])("$table $column: a pulled row created before the local one is stored giving up the key", async ({ table, column, row: fields, gives }) => {
      await insertRows(db, SHOP, table, [{ uid: LOCAL, [column]: "K1", ...fields, created_at: T2, updated_at: T2 }]);
      // Edited since, on its own till: the order of the two rows does not move with edits.
      const result = await applyAt([ev(table, "PULLED", { [column]: "K1", ...fields, created_at: T1, updated_at: NOW })]);
      expect(result).toMatchObject({ applied: 1, failed: 0 });
      expect(await row(table, LOCAL)).toMatchObject({ [column]: "K1", deleted_at: null, updated_at: T2 });
      expect(await row(table, "PULLED")).toMatchObject({ ...gives, updated_at: NOW });
      const outbox = await db.all('SELECT "action", "row_uid", "payload" FROM "outbox"');
      expect(outbox.map((e) => ({ ...e, payload: JSON.parse(e.payload as string) }))).toEqual([
        { action: "update", row_uid: "PULLED", payload: { uid: "PULLED", ...gives, updated_at: NOW } },
      ]);
      expect(await listClashes(db)).toMatchObject([{ table, column, value: "K1", keptUid: LOCAL, yieldedUid: "PULLED" }]);
    });

    it("joins the roster's branch weeks of both copies into the row that keeps the key", async () => {
      const week = (staff: string) => [{ day: "sat", staffUid: staff, start: "09:00", end: "17:00" }];
      const roster = (branches: Record<string, unknown>, saved: Record<string, string>) => JSON.stringify({ version: 1, branches, saved });
      await insertRows(db, SHOP, "store_settings", [
        { uid: LOCAL, key: "staff.roster", value: roster({ north: week("S1"), both: week("S1") }, { north: T1, both: T2 }), created_at: T1, updated_at: T1 },
      ]);
      const pulled = roster({ south: week("S2"), both: week("S2") }, { south: T1, both: T1 });
      expect(await applyAt([ev("store_settings", "PULLED", { key: "staff.roster", value: pulled, created_at: T2, updated_at: T2 })])).toMatchObject({ failed: 0 });
      const kept = await row("store_settings", "PULLED");
      expect(JSON.parse(kept!.value as string)).toEqual({
        version: 1,
        branches: { south: week("S2"), both: week("S1"), north: week("S1") },
        saved: { south: T1, both: T2, north: T1 },
      });
      expect(await row("store_settings", LOCAL)).toMatchObject({ deleted_at: NOW });
      const events = await db.all('SELECT "row_uid", "payload" FROM "outbox" ORDER BY "seq"');
      expect(events.map((e) => e.row_uid).sort()).toEqual([LOCAL, "PULLED"]);
      expect(JSON.parse(events.find((e) => e.row_uid === "PULLED")!.payload as string)).toMatchObject({ value: kept!.value });
    });

    it("takes no key for a pulled row that is deleted, nor for one that cannot be stored", async () => {
      await insertRows(db, SHOP, "products", [{ uid: LOCAL, name_ar: "شاي", barcode: "628", ...base }]);
      const result = await applyAt([
        ev("products", "DELETED", { name_ar: "قديم", barcode: "628", ...base, deleted_at: T2 }),
        ev("products", "BROKEN", { barcode: "628", ...base }),
      ]);
      expect(result).toMatchObject({ applied: 1, failed: 1 });
      expect(await row("products", LOCAL)).toMatchObject({ barcode: "628", updated_at: T1 });
      expect(await listClashes(db)).toEqual([]);
      expect(await count("outbox")).toBe(0);
    });

    it("lists a stored clash it can no longer read, so it can still be dismissed", async () => {
      await db.run('INSERT INTO "meta" ("key", "value") VALUES (?, ?)', ["sync.clash.X1", "{not json"]);
      await db.run('INSERT INTO "meta" ("key", "value") VALUES (?, ?)', ["sync.clash.X2", '{"table":1}']);
      expect(await listClashes(db)).toEqual([{ id: "X1", unreadable: true }, { id: "X2", unreadable: true }]);
    });
  });

  describe("an update of a row this till does not hold", () => {
    const status = { status: "returned", updated_at: T2 };
    const qr = { zatca_qr: "QR==", zatca_status: "reported", updated_at: "2025-05-01T12:00:00.000Z" };

    it("is kept, its columns merged with later ones, and applied when the row arrives in a later page", async () => {
      expect(await apply([ev("invoices", "I9", status, { action: "update", version: 4 })])).toMatchObject({ kept: 1, failed: 0 });
      expect(await apply([ev("invoices", "I9", { ...qr, "no such column": "x" }, { action: "update", version: 5 })])).toMatchObject({ kept: 1, failed: 0 });
      expect(await row("invoices", "I9")).toBeUndefined();
      expect(await listUnheldUpdates(db)).toEqual([
        { tableName: "invoices", rowUid: "I9", payload: { ...status, ...qr }, keptAt: expect.any(String) },
      ]);

      // The sale's own insert reached the cloud after the changes made to it.
      expect(await apply([ev("invoices", "I9", invoice(), { version: 6 })])).toMatchObject({ applied: 1, failed: 0 });
      expect(await row("invoices", "I9")).toMatchObject({ invoice_number: "INV-1", total: 1150, status: "returned", zatca_qr: "QR==" });
      expect(await listUnheldUpdates(db)).toEqual([]);
    });

    it("yields to a newer copy brought by a snapshot", async () => {
      await apply([ev("invoices", "I8", status, { action: "update", version: 4 })]);
      const later = "2025-05-02T00:00:00.000Z";
      await apply([ev("invoices", "I8", invoice({ status: "void", updated_at: later }), { version: undefined })]);
      expect(await row("invoices", "I8")).toMatchObject({ status: "void", updated_at: later });
      expect(await listUnheldUpdates(db)).toEqual([]);
    });

    it("is forgotten when the row is deleted, and one that cannot be read is still listed", async () => {
      await apply([ev("invoices", "I7", status, { action: "update" }), ev("invoices", "I7", {}, { action: "delete" })]);
      await db.run('INSERT INTO "meta" ("key", "value") VALUES (?, ?)', ["sync.unheld.invoices/I6", "[1,2"]);
      expect(await listUnheldUpdates(db)).toEqual([{ tableName: "invoices", rowUid: "I6", payload: {}, keptAt: "" }]);
      expect(await apply([ev("invoices", "I6", invoice())])).toMatchObject({ applied: 1, failed: 0 });
      expect(await row("invoices", "I6")).toMatchObject({ status: "completed" });
      expect(await listUnheldUpdates(db)).toEqual([]);
    });
  });

  // The rules read what the page's earlier events wrote: a page must end as its events would one page each.
  describe("a page whose events depend on each other", () => {
    const NOW = "2025-06-01T09:00:00.000Z";
    const base = { created_at: T1, updated_at: T1 };
    const product = (fields: Record<string, unknown>) => ({ name_ar: "شاي", ...base, ...fields });
    const localProducts = (rows: Record<string, unknown>[]) => async () => insertRows(db, SHOP, "products", rows);
    const line = (id: string) => ({ id, productName: `dish ${id}`, qty: 1 });
    const cases: { name: string; local: () => Promise<void>; page: ApplyEvent[] }[] = [
      {
        name: "two pulled rows bring one barcode",
        local: localProducts([]),
        page: [ev("products", "PA", product({ barcode: "X" })), ev("products", "PB", product({ barcode: "X", updated_at: T2 }))],
      },
      {
        name: "a local row's barcode moves away before a pulled row brings it",
        local: localProducts([{ uid: "L1", ...product({ barcode: "X" }) }]),
        page: [ev("products", "L1", { barcode: "Y", updated_at: T2 }, { action: "update" }), ev("products", "PC", product({ barcode: "X" }))],
      },
      {
        name: "the holder is deleted first",
        local: localProducts([{ uid: "L1", ...product({ barcode: "X" }) }]),
        page: [ev("products", "L1", {}, { action: "delete" }), ev("products", "PC", product({ barcode: "X" }))],
      },
      {
        name: "a deleted row holding the barcode comes back first",
        local: localProducts([{ uid: "L2", ...product({ barcode: "X", deleted_at: T1 }) }]),
        page: [ev("products", "L2", { deleted_at: null, updated_at: T2 }, { action: "update" }), ev("products", "PC", product({ barcode: "X" }))],
      },
      {
        name: "one row written three times, the last a stale copy from the hub",
        local: localProducts([]),
        page: [
          ev("invoices", "I1", invoice()),
          ev("invoices", "I1", { total: 2000, updated_at: T2 }, { action: "update" }),
          ev("invoices", "I1", { total: 5, updated_at: T1 }, { action: "update", version: 0 }),
          ev("invoices", "I2", invoice({ invoice_number: "INV-2" })),
        ],
      },
      {
        name: "an update kept for a row that arrives later in the page",
        local: localProducts([]),
        page: [ev("invoices", "I9", { status: "returned", updated_at: T2 }, { action: "update" }), ev("invoices", "I9", invoice())],
      },
      {
        name: "two copies of a table order",
        local: localProducts([]),
        page: [
          ev("table_orders", "O1", { table_uid: "TB1", ...base, items: [line("A")] }),
          ev("table_orders", "O1", { items: [line("B")], updated_at: T2 }, { action: "update" }),
        ],
      },
    ];
    const state = async () => ({
      rows: await Promise.all(["products", "invoices", "table_orders"].map((t) => db.all(`SELECT * FROM ${quoteName(t)} ORDER BY "uid"`))),
      outbox: await db.all('SELECT "table_name", "action", "row_uid", "payload", "created_at" FROM "outbox" ORDER BY "seq"'),
      clashes: (await listClashes(db)).map(({ id: _, ...clash }) => clash),
      unheld: await listUnheldUpdates(db),
    });
    const applyAt = (events: ApplyEvent[]) =>
      db.transaction((tx) => createEventApplier({ tenantId: SHOP, now: () => new Date(NOW) }).apply(tx, events));

    it.each(cases)("$name", async ({ local, page }) => {
      await local();
      const together = await applyAt(page);
      const after = await state();

      db = await replicas.open(`applier-${file++}.sqlite3`);
      for (const statement of replicaStatements()) await db.exec(statement);
      await local();
      const counts = { applied: 0, skipped: 0, kept: 0, failed: 0 };
      for (const event of page) {
        const one = await applyAt([event]);
        for (const key of Object.keys(counts) as (keyof typeof counts)[]) counts[key] += one[key];
      }
      expect(together).toMatchObject(counts);
      expect(after).toEqual(await state());
    });
  });

  it("recomputes a merged table order's money from its merged lines", async () => {
    const line = (id: string, amount: number) => ({ id, productName: `dish ${id}`, qty: 1, unitPrice: amount, amount });
    await apply([ev("table_orders", "O2", { table_uid: "TB2", created_at: T1, updated_at: T1, items: [line("A", 250)], subtotal: 250, total: 250 })]);
    // The other till added a line to its own copy, then the first till's older copy came back.
    await apply([ev("table_orders", "O2", { items: [line("A", 250), line("B", 200)], subtotal: 450, total: 450, updated_at: T2 }, { action: "update" })]);
    await apply([ev("table_orders", "O2", { items: [line("A", 250)], subtotal: 250, total: 250, updated_at: T1 }, { action: "update" })]);
    const held = await row("table_orders", "O2");
    expect(JSON.parse(held!.items as string).map((l: { id: string }) => l.id)).toEqual(["A", "B"]);
    expect(held).toMatchObject({ subtotal: 450, total: 450, updated_at: T2 });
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

  // Rows of one shape go to the database together; a faulty one among them must still fail alone.
  it.each([
    ["alone", { created_at: T1, updated_at: T1 }],
    ["among rows of its shape", { name_ar: null, created_at: T1, updated_at: T1 }],
  ])("counts a row that breaks a constraint as failed and applies the rest of the page (%s)", async (_, broken) => {
    const result = await db.transaction(async (tx) => {
      const outcome = await createEventApplier({ tenantId: SHOP }).apply(tx, [
        ev("products", "P3", { name_ar: "ماء", created_at: T1, updated_at: T1 }),
        ev("products", "P4", broken),
        ev("products", "P5", { name_ar: "خبز", created_at: T1, updated_at: T1 }),
      ]);
      await writeCursor(tx, 12);
      return outcome;
    });
    expect(result).toMatchObject({ applied: 2, failed: 1, lastError: expect.stringMatching(/^products\/P4: .*NOT NULL constraint failed/) });
    expect(await db.all('SELECT "uid" FROM "products" ORDER BY "uid"')).toEqual([{ uid: "P3" }, { uid: "P5" }]);
    expect(await readCursor(db)).toBe(12);
  });

  it("refuses to fill a branch without a tenant uid", async () => {
    const result = await apply([ev("invoices", "I3", invoice())], "");
    expect(result).toMatchObject({ failed: 1, lastError: "invoices/I3: a tenant uid is required to name its main branch" });
  });

  it.each([
    ["rows sent together", 1, [{ cost_price: 1 }, { cost_price: 2 }, { cost_price: 3 }]],
    ["rows sent one by one", 3, [{}, { cost_price: 2 }, { sku: "S8" }]],
  ])("abandons the page and its cursor when the disk fills mid-page (%s)", async (_, failing, extras) => {
    await db.run('INSERT INTO "meta" ("key", "value") VALUES (?, ?)', ["sync_cursor", "3"]);
    const full = failingAt(db, failing, new DesktopError("DATABASE_ERROR", "local database error: database or disk is full"));
    const page = full.transaction(async (tx) => {
      await createEventApplier({ tenantId: SHOP }).apply(
        tx,
        ["P6", "P7", "P8"].map((uid, i) => ev("products", uid, { name_ar: uid, created_at: T1, updated_at: T1, ...extras[i] })),
      );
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
