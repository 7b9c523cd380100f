// Two tills on their own shop databases exchange changes through the cloud
// stand-in: one pushes its outbox, the other pulls and applies.
import { startHarness, type Harness } from "@wendrilo/cloud-double/testing";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { quoteName } from "../local-db/sql-name";
import type { StatementDriver } from "../local-db/statement-driver";
import { replicaStatements } from "../local-db/schema/statements";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { createEventApplier } from "./applier";
import { listClashes } from "./clashes";
import { readCursor, writeCursor } from "./cursor";
import type { OutboxRow } from "../local-db/repository/rows";
import { pushEventFromOutboxRow } from "./outbox-events";
import { createSyncTransport } from "./transport";

const TILL_A = "01J00000000000000000000AAA";
const TILL_B = "01J00000000000000000000BBB";
const T1 = "2025-05-01T10:00:00.000Z";
const T2 = "2025-05-01T10:05:00.000Z";

const ready = await replicaDoorsReady();

describe.skipIf(!ready)("a change made on one till", { timeout: 30_000 }, () => {
  let h: Harness;
  const tills: ReplicaDoors[] = [];
  beforeAll(async () => {
    h = await startHarness();
  });
  afterAll(async () => {
    await h.cloud.close();
    for (const till of tills) await till.close();
  });

  async function till(deviceUid: string) {
    const replicas = new ReplicaDoors();
    tills.push(replicas);
    const db = await replicas.open("shop.sqlite3");
    for (const statement of replicaStatements()) await db.exec(statement);
    const token = await h.tokenFor(deviceUid);
    const transport = createSyncTransport({
      baseUrl: h.cloud.origin, deviceUid, getAccessToken: () => token,
      refresh: () => Promise.reject(new Error("unexpected refresh")), fetch: (input, init) => fetch(input, init),
    });
    return { db, transport };
  }

  // A local write and its outbox row, as the till's writers store them together.
  async function write(db: StatementDriver, uid: string, table: string, action: string, row: Record<string, unknown>, payload = row) {
    await db.transaction(async (tx) => {
      if (action === "insert") {
        const names = Object.keys(row);
        await tx.run(
          `INSERT INTO ${quoteName(table)} (${names.map(quoteName).join(", ")}) VALUES (${names.map(() => "?").join(", ")})`,
          Object.values(row) as never,
        );
      } else {
        const names = Object.keys(payload).filter((n) => n !== "uid");
        await tx.run(`UPDATE ${quoteName(table)} SET ${names.map((n) => `${quoteName(n)} = ?`).join(", ")} WHERE "uid" = ?`, [
          ...(names.map((n) => payload[n]) as never[]), row.uid as string,
        ]);
      }
      await tx.run(
        'INSERT INTO "outbox" ("uid", "table_name", "action", "row_uid", "payload", "created_at", "seq") VALUES (?, ?, ?, ?, ?, ?, (SELECT COALESCE(MAX("seq"), 0) + 1 FROM "outbox"))',
        [uid, table, action, row.uid as string, JSON.stringify(payload), T1],
      );
    });
  }

  type Till = Awaited<ReturnType<typeof till>>;

  // Sends the whole outbox and empties it, as the engine does once the cloud took it.
  async function push(t: Till) {
    const outbox = await t.db.all<OutboxRow>('SELECT * FROM "outbox" ORDER BY "seq", "uid"');
    await t.transport.push({ events: outbox.map(pushEventFromOutboxRow).filter((e) => e !== null) });
    await t.db.run('DELETE FROM "outbox"');
  }

  // Applies what others pushed since the cursor, and moves the cursor with it.
  async function pull(t: Till) {
    const since = (await readCursor(t.db))!;
    const page = await t.transport.pull(since, 500);
    return t.db.transaction(async (tx) => {
      const outcome = await createEventApplier({ tenantId: h.demo.tenantUid }).apply(tx, page.events);
      await writeCursor(tx, page.latestVersion);
      return outcome;
    });
  }

  async function pairOfTills(first: string, second: string) {
    const a = await till(first);
    const b = await till(second);
    const base = (await b.transport.pull(0, 1)).latestVersion;
    for (const t of [a, b]) await t.db.transaction((tx) => writeCursor(tx, base));
    return { a, b };
  }

  it("reaches another till's database through push, pull and the applier", async () => {
    const shop = h.demo.tenantUid;
    const a = await till(TILL_A);
    const b = await till(TILL_B);
    const base = (await b.transport.pull(0, 1)).latestVersion;
    await b.db.transaction((tx) => writeCursor(tx, base));

    const product = { uid: "P1", tenant_id: shop, name_ar: "شاي", cost_price: 150, min_stock: 1.5, created_at: T1, updated_at: T1 };
    await write(a.db, "E1", "products", "insert", product);
    await write(a.db, "E2", "products", "update", product, { uid: "P1", name_ar: "شاي أخضر", updated_at: T2 });
    const sale = {
      uid: "I1", tenant_id: shop, invoice_number: "A-1", currency: "SAR", total: 1150, sold_at: T1,
      branch_uid: h.demo.branchUid, device_uid: TILL_A, created_at: T1, updated_at: T1,
    };
    await write(a.db, "E3", "invoices", "insert", sale);
    await write(a.db, "E4", "stock_movements", "insert", {
      uid: "M1", tenant_id: shop, product_uid: "P1", qty_delta: -1, reason: "sale", branch_uid: h.demo.branchUid, created_at: T1,
    });

    const outbox = await a.db.all<OutboxRow>('SELECT * FROM "outbox" ORDER BY "seq", "uid"');
    const events = outbox.map(pushEventFromOutboxRow).filter((e) => e !== null);
    expect(await a.transport.push({ events })).toMatchObject({ applied: 4, rejected: [] });

    const since = (await readCursor(b.db))!;
    const pulled = await b.transport.pull(since, 500);
    const result = await b.db.transaction(async (tx) => {
      const outcome = await createEventApplier({ tenantId: shop }).apply(tx, pulled.events);
      await writeCursor(tx, Math.max(since, ...pulled.events.map((e) => e.version)));
      return outcome;
    });
    expect(result).toEqual({ applied: 4, skipped: 0, kept: 0, failed: 0, lastError: null });
    expect(await readCursor(b.db)).toBe(pulled.latestVersion);

    for (const table of ["products", "invoices", "stock_movements"]) {
      const rows = (db: StatementDriver) => db.all(`SELECT * FROM ${quoteName(table)} ORDER BY "uid"`);
      expect(await rows(b.db)).toEqual(await rows(a.db));
    }
    expect(await b.db.get('SELECT "name_ar" FROM "products" WHERE "uid" = ?', ["P1"])).toEqual({ name_ar: "شاي أخضر" });
  });

  it("keeps both tills' changes to different columns of one invoice on both tills", async () => {
    const shop = h.demo.tenantUid;
    const { a, b } = await pairOfTills("01J00000000000000000000CCC", "01J00000000000000000000DDD");

    const sale = {
      uid: "I2", tenant_id: shop, invoice_number: "C-1", currency: "SAR", total: 1150, status: "completed", sold_at: T1,
      branch_uid: h.demo.branchUid, device_uid: "01J00000000000000000000CCC", created_at: T1, updated_at: T1,
    };
    await write(a.db, "E10", "invoices", "insert", sale);
    await push(a);
    expect(await pull(b)).toMatchObject({ applied: 1, failed: 0 });

    // The second till takes a return against the sale while the first commits its QR code.
    await write(b.db, "E11", "invoices", "update", sale, { uid: "I2", status: "returned", updated_at: T2 });
    await write(a.db, "E12", "invoices", "update", sale, { uid: "I2", zatca_qr: "QR==", zatca_status: "reported", updated_at: T2 });
    await push(b);
    await push(a);
    expect(await pull(a)).toMatchObject({ applied: 1, failed: 0 });
    expect(await pull(b)).toMatchObject({ applied: 1, failed: 0 });

    for (const t of [a, b]) {
      expect(await t.db.get('SELECT "status", "zatca_qr", "zatca_status" FROM "invoices" WHERE "uid" = ?', ["I2"])).toEqual({
        status: "returned", zatca_qr: "QR==", zatca_status: "reported",
      });
    }
  });

  it("settles one barcode given to two products on two tills the same way on both", async () => {
    const shop = h.demo.tenantUid;
    const { a, b } = await pairOfTills("01J00000000000000000000EEE", "01J00000000000000000000FFF");
    const product = (uid: string, name: string) => ({ uid, tenant_id: shop, name_ar: name, barcode: "6281000000017", created_at: T1, updated_at: T1 });
    await write(a.db, "E20", "products", "insert", product("PA", "شاي أحمر"));
    await write(b.db, "E21", "products", "insert", product("PB", "شاي أخضر"));
    await push(a);
    await push(b);

    for (const t of [a, b]) expect(await pull(t)).toMatchObject({ applied: 1, failed: 0 });
    // Each till stored the other's product and gave up the barcode of its own, with an event saying so.
    for (const t of [a, b]) await push(t);
    for (const t of [a, b]) expect(await pull(t)).toMatchObject({ applied: 1, failed: 0 });

    // Created at the same moment: the greater uid keeps the barcode on both tills, and only the other gives it up.
    const products = (db: StatementDriver) => db.all('SELECT "uid", "name_ar", "barcode" FROM "products" ORDER BY "uid"');
    expect(await products(a.db)).toEqual([
      { uid: "PA", name_ar: "شاي أحمر", barcode: null },
      { uid: "PB", name_ar: "شاي أخضر", barcode: "6281000000017" },
    ]);
    expect(await products(b.db)).toEqual(await products(a.db));
    for (const t of [a, b]) {
      expect(await listClashes(t.db)).toMatchObject([{ table: "products", column: "barcode", value: "6281000000017", keptUid: "PB", yieldedUid: "PA" }]);
    }
  });
});
