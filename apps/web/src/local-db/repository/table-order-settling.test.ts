import { afterAll, beforeEach, describe, expect, it } from "vitest";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import type { StatementDriver } from "../statement-driver";
import { freshShopDatabase, insertRows } from "../testing/shop-fixture";
import { settleLines, settlePendingSalesOf, type LinkedSale } from "./table-order-settling";

const SHOP = "01JSHOP0000000000000000000";
const NOW = "2025-05-01T12:00:00.000Z";
const T1 = "2025-05-01T10:00:00.000Z";

const line = (id: string, fields: Record<string, unknown> = {}) => ({
  id, productUid: `P-${id}`, unitUid: null, productName: `dish ${id}`, qty: 2, unitPrice: 1500, amount: 3000, atRegisterQty: 2, ...fields,
});
const sale = (uid: string, items: [productUid: string | null, qty: number, name?: string, unitUid?: string][]): LinkedSale => ({
  uid, currency: "SAR",
  items: items.map(([productUid, qty, productName = "", unitUid = null]) => ({ productUid, unitUid: unitUid ?? null, productName, qty })),
});

describe("settling an order's lines against its sales", () => {
  it.each([
    {
      name: "a line sold out leaves by its mark; the rest remembers the sale",
      lines: [line("A"), line("B", { atRegisterQty: 0 })],
      sales: [sale("S1", [["P-A", 2]])],
      after: [{ id: "A", removedAt: NOW }, line("B", { atRegisterQty: 0, settledBy: ["S1"] })],
    },
    {
      name: "part of a line sold keeps the rest, at the till and not",
      lines: [line("A", { qty: 3, amount: 4500 })],
      sales: [sale("S1", [["P-A", 1]])],
      after: [line("A", { qty: 2, amount: 3000, atRegisterQty: 1, settledBy: ["S1"] })],
    },
    {
      name: "a sale takes from each line of its dish no more than is at the till",
      lines: [line("A", { productUid: "P", atRegisterQty: 1 }), line("B", { productUid: "P" })],
      sales: [sale("S1", [["P", 2]])],
      after: [
        line("A", { productUid: "P", qty: 1, amount: 1500, atRegisterQty: 0, settledBy: ["S1"] }),
        line("B", { productUid: "P", qty: 1, amount: 1500, atRegisterQty: 1, settledBy: ["S1"] }),
      ],
    },
    {
      name: "a line without a product matches by name, and another unit does not match",
      lines: [line("A", { productUid: null }), line("B", { unitUid: "BOX" })],
      sales: [sale("S1", [[null, 2, "dish A"], ["P-B", 2]])],
      after: [{ id: "A", removedAt: NOW }, line("B", { unitUid: "BOX", settledBy: ["S1"] })],
    },
    {
      name: "a sale already settled is not taken again",
      lines: [line("A", { qty: 3, atRegisterQty: 1, settledBy: ["S1"] })],
      sales: [sale("S1", [["P-A", 2]])],
      after: [line("A", { qty: 3, atRegisterQty: 1, settledBy: ["S1"] })],
    },
  ])("$name", ({ lines, sales, after }) => {
    expect(settleLines(lines, sales, NOW).entries).toEqual(after);
  });

  it("keeps removal marks and what it cannot read as they are, and remembers only the last 32 sales", () => {
    const mark = { id: "Z", removedAt: T1 };
    const odd = { id: "Q", productName: "no price", qty: 1 };
    const earlier = Array.from({ length: 32 }, (_, i) => `E${i}`);
    const result = settleLines([mark, odd, line("A", { atRegisterQty: 0, settledBy: earlier })], [sale("S1", [["P-A", 1]])], NOW);
    expect(result.entries.slice(0, 2)).toEqual([mark, odd]);
    expect(result.entries[2]).toMatchObject({ qty: 2, settledBy: [...earlier.slice(1), "S1"] });
    expect(result.linesLeft).toBe(1);
  });
});

const ready = await replicaDoorsReady();

describe.skipIf(!ready)("settling an open order in the shop database", () => {
  let replicas: ReplicaDoors | undefined;
  let db: StatementDriver;
  afterAll(() => replicas?.close());
  beforeEach(async () => {
    replicas ??= new ReplicaDoors();
    db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "restaurant_tables", [{ uid: "TB1", name: "1", status: "occupied", created_at: T1, updated_at: T1 }]);
  });

  const order = (items: unknown, fields: Record<string, unknown> = {}) =>
    insertRows(db, SHOP, "table_orders", [{ uid: "O1", table_uid: "TB1", items: JSON.stringify(items), total: 6000, subtotal: 6000, created_at: T1, updated_at: T1, ...fields }]);
  const invoice = async (uid: string, items: { product_uid: string | null; qty: unknown; product_name?: string }[], fields: Record<string, unknown> = {}) => {
    await insertRows(db, SHOP, "invoices", [{ uid, invoice_number: uid, currency: "SAR", table_order_uid: "O1", sold_at: T1, total: 0, ...fields }]);
    await insertRows(db, SHOP, "invoice_items", items.map((item, i) => ({ uid: `${uid}-${i}`, invoice_uid: uid, product_name: "dish", unit_price: 1500, total: 0, ...item })));
  };
  const settle = () => db.transaction((tx) => settlePendingSalesOf(tx, { tenantId: SHOP, now: () => new Date(NOW) }, "O1"));
  const get = (table: string, uid: string) => db.get(`SELECT * FROM "${table}" WHERE "uid" = ?`, [uid]);
  const outbox = () => db.all<{ table_name: string; row_uid: string; payload: string }>('SELECT "table_name", "row_uid", "payload" FROM "outbox" ORDER BY "seq"');

  it("closes an order paid in full and frees its table, once", async () => {
    await order({ version: 2, lines: [line("A"), line("B")] });
    await invoice("S1", [{ product_uid: "P-A", qty: 2 }, { product_uid: "P-B", qty: 2 }]);
    expect(await settle()).toBe("closed");
    const held = await get("table_orders", "O1");
    expect(held).toMatchObject({ status: "closed", closed_at: NOW, updated_at: NOW, subtotal: 0, total: 0 });
    expect(JSON.parse(held!.items as string)).toEqual({ version: 2, lines: [{ id: "A", removedAt: NOW }, { id: "B", removedAt: NOW }] });
    expect(await get("restaurant_tables", "TB1")).toMatchObject({ status: "available", updated_at: NOW });
    const events = await outbox();
    expect(events.map((e) => [e.table_name, e.row_uid])).toEqual([["table_orders", "O1"], ["restaurant_tables", "TB1"]]);
    expect(JSON.parse(events[0]!.payload)).toMatchObject({ uid: "O1", status: "closed", items: held!.items });

    expect(await settle()).toBe("none");
    expect(await outbox()).toHaveLength(2);
  });

  it("leaves an order open with what was not sold, and keeps a table another order holds", async () => {
    await order([line("A"), line("B", { atRegisterQty: 0 })]);
    await insertRows(db, SHOP, "table_orders", [{ uid: "O2", table_uid: "TB1", items: "[]", created_at: T1, updated_at: T1 }]);
    await invoice("S1", [{ product_uid: "P-A", qty: 2 }]);
    expect(await settle()).toBe("open");
    expect(await get("table_orders", "O1")).toMatchObject({ status: "open", total: 3000, subtotal: 3000 });
    expect(await get("restaurant_tables", "TB1")).toMatchObject({ status: "occupied" });
  });

  it("reads what it cannot use in stored rows as nothing sold, never as a fault", async () => {
    await order([line("A")]);
    await invoice("S1", [{ product_uid: "P-A", qty: "two" }, { product_uid: "P-A", qty: -1 }], { currency: "XXX" });
    await invoice("S2", [{ product_uid: "P-A", qty: 1 }], { deleted_at: T1, invoice_number: "S2" });
    expect(await settle()).toBe("open");
    expect(JSON.parse((await get("table_orders", "O1"))!.items as string)).toEqual([line("A", { settledBy: ["S1"] })]);
  });

  it("closes an order whose stored lines cannot be read once a sale of it arrives", async () => {
    await order([]);
    await db.run(`UPDATE "table_orders" SET "items" = '{not json' WHERE "uid" = 'O1'`);
    await invoice("S1", [{ product_uid: "P-A", qty: 1 }]);
    expect(await settle()).toBe("closed");
  });
});
