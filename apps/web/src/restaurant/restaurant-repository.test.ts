import { afterAll, beforeEach, describe, expect, it } from "vitest";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import type { StatementDriver } from "../local-db/statement-driver";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import { HELD_ORDERS_KEY } from "../sales/held-orders";
import { readMeta } from "../local-db/meta";
import { createRestaurantRepository, type RestaurantRepository } from "./restaurant-repository";
import { readOrderLines, type OrderLine } from "./order-lines";

const SHOP = "01JSHOP0000000000000000000";
const NOW = "2025-05-01T12:00:00.000Z";

const dish = (id: string, fields: Partial<OrderLine> = {}): OrderLine => ({
  ...readOrderLines([{ id, productUid: `P-${id}`, productName: `طبق ${id}`, qty: 1, unitPrice: 1500 }])[0]!,
  ...fields,
});
const withQty = (line: OrderLine, qty: number): OrderLine => ({ ...line, qty, amount: line.unitPrice * qty });

const ready = await replicaDoorsReady();

describe.skipIf(!ready)("the restaurant repository through the shop database", () => {
  let replicas: ReplicaDoors | undefined;
  let db: StatementDriver;
  let repo: RestaurantRepository;
  let ids = 0;
  afterAll(() => replicas?.close());
  beforeEach(async () => {
    replicas ??= new ReplicaDoors();
    db = await freshShopDatabase(replicas);
    repo = createRestaurantRepository({
      driver: db,
      tenantId: SHOP,
      deviceId: "DEV",
      currency: "SAR",
      now: () => new Date(NOW),
      newId: () => `ID${String(++ids).padStart(4, "0")}`,
    });
    await insertRows(db, SHOP, "restaurant_tables", ["T1", "T2", "T3", "T4"].map((name) => ({ uid: `TB-${name}`, name })));
  });

  const snapshot = async () => ({
    orders: await db.all(`SELECT * FROM "table_orders" ORDER BY "uid"`),
    tables: await db.all(`SELECT * FROM "restaurant_tables" ORDER BY "uid"`),
    outbox: await db.all(`SELECT * FROM "outbox" ORDER BY "seq"`),
    meta: await readMeta(db, HELD_ORDERS_KEY),
  });
  const order = async (uid: string) => (await repo.getOrder(uid))!;
  const refusal = (promise: Promise<unknown>) => promise.then(() => null, (error: { code: string; orderUid?: string | null }) => error);

  /** An order on the table holding the lines. */
  const seated = async (table: string, lines: OrderLine[]) => {
    const uid = await repo.openOrder({ tableUid: `TB-${table}`, waiter: "سالم" });
    if (lines.length > 0) await repo.saveOrderLines(uid, lines);
    return uid;
  };

  it("refuses an order on a busy table with the open order's uid, and refusals change nothing", async () => {
    const open = await seated("T1", [dish("A")]);
    expect((await db.get(`SELECT "status" FROM "restaurant_tables" WHERE "uid" = 'TB-T1'`))?.status).toBe("occupied");
    const before = await snapshot();
    expect(await refusal(repo.openOrder({ tableUid: "TB-T1" }))).toMatchObject({ code: "ORDER_ALREADY_OPEN", orderUid: open });
    expect(await refusal(repo.openOrder({ tableUid: "TB-NONE" }))).toMatchObject({ code: "UNKNOWN_TABLE" });
    expect(await refusal(repo.archiveTable("TB-T1"))).toMatchObject({ code: "TABLE_BUSY", orderUid: open });
    expect(await refusal(repo.moveOrder({ orderUid: open, targetTableUid: "TB-T1" }))).toMatchObject({ code: "SAME_TABLE" });
    expect(await refusal(repo.saveTable({ name: "  ", capacity: 2 }))).toMatchObject({ code: "NO_NAME" });
    expect(await refusal(repo.saveTable({ name: "T9", capacity: 0 }))).toMatchObject({ code: "NOT_POSITIVE_CAPACITY" });
    expect(await snapshot()).toEqual(before);
  });

  it("merges three orders into one and refuses a merge with a line at the till", async () => {
    const target = await seated("T1", [dish("A")]);
    const second = await seated("T2", [dish("A"), dish("B")]);
    const third = await seated("T3", [dish("C")]);
    await repo.sendToRegister({ orderUid: third, label: "T3", picks: [{ lineId: "C", qty: 1 }] });
    const before = await snapshot();
    expect(await refusal(repo.mergeOrders({ targetUid: target, sourceUids: [second, third] }))).toMatchObject({ code: "AT_REGISTER" });
    expect(await snapshot()).toEqual(before);
    expect(await refusal(repo.mergeOrders({ targetUid: target, sourceUids: [target] }))).toMatchObject({ code: "NOTHING_TO_MERGE" });

    await repo.releaseAllFromRegister(third);
    await repo.mergeOrders({ targetUid: target, sourceUids: [second, third, second] });
    expect((await order(target)).lines.map((l) => l.id)).toEqual(["A", "A~2", "B", "C"]);
    expect((await order(target)).total).toBe(6000);
    for (const uid of [second, third]) {
      expect(await order(uid)).toMatchObject({ status: "closed", notes: "دُمج في T1", closedAt: NOW });
    }
    const tables = await repo.listTables();
    expect(tables.map((t) => [t.name, t.status, t.order?.lineCount ?? null])).toEqual([
      ["T1", "occupied", 4],
      ["T2", "available", null],
      ["T3", "available", null],
      ["T4", "available", null],
    ]);
  });

  it("splits 2 of a line of 5 whose 3 went to the kitchen, the 3 sent staying behind", async () => {
    const uid = await seated("T1", [withQty(dish("A"), 5), dish("B")]);
    await repo.markKitchenSent(uid, { lines: [{ lineId: "A", qty: 3 }], at: NOW });
    const moved = await repo.splitOrder({ orderUid: uid, targetTableUid: "TB-T2", lineIds: ["A"], quantities: { A: 2 } });
    const [staying] = (await order(uid)).lines;
    expect(staying).toMatchObject({ id: "A", qty: 3, amount: 4500, kitchenSentQty: 3 });
    expect((await order(moved)).lines).toEqual([expect.objectContaining({ id: "A~2", qty: 2, amount: 3000 })]);
    expect((await order(moved)).lines[0]!.kitchenSentAt).toBeUndefined();
    expect(await order(moved)).toMatchObject({ tableUid: "TB-T2", waiter: "سالم", status: "open" });

    expect(await refusal(repo.splitOrder({ orderUid: uid, targetTableUid: "TB-T2", lineIds: ["B"] }))).toMatchObject({ code: "TARGET_BUSY", orderUid: moved });
    expect(await refusal(repo.splitOrder({ orderUid: uid, targetTableUid: "TB-T3", lineIds: ["A", "B"] }))).toMatchObject({ code: "ALL_LINES" });
  });

  it("sends everything to the till once, and settles a sale of part of the picks", async () => {
    const uid = await seated("T1", [withQty(dish("A"), 2), dish("B")]);
    const sent = await repo.sendToRegister({ orderUid: uid, label: "T1" });
    expect(sent).toMatchObject({ parts: [{ lineId: "A", qty: 2 }, { lineId: "B", qty: 1 }], total: 4500 });
    expect(await refusal(repo.sendToRegister({ orderUid: uid, label: "T1" }))).toMatchObject({ code: "NOTHING_AT_THE_TILL" });

    const held = JSON.parse((await readMeta(db, HELD_ORDERS_KEY))!).orders;
    expect(held).toEqual([expect.objectContaining({ id: sent.heldId, customerName: "T1", total: 4500, table: { orderUid: uid, tableUid: "TB-T1", label: "T1", parts: sent.parts } })]);
    const cart = JSON.parse(held[0].cart);
    expect(cart.lines.map((l: { priceOverridden: boolean; priceTypedByHand: boolean }) => [l.priceOverridden, l.priceTypedByHand])).toEqual([[true, false], [true, false]]);

    expect(await repo.settleOrder({ orderUid: uid, invoiceUid: "INV1", parts: [{ lineId: "A", qty: 1 }] })).toBe("open");
    expect((await order(uid)).lines.map((l) => [l.id, l.qty, l.atRegisterQty])).toEqual([["A", 1, 1], ["B", 1, 1]]);
    expect(await repo.settleOrder({ orderUid: uid, invoiceUid: "INV1", parts: [{ lineId: "A", qty: 1 }] })).toBe("none");
    expect(await refusal(repo.saveOrderLines(uid, [dish("B")]))).toMatchObject({ code: "AT_REGISTER" });
    expect(await repo.settleOrder({ orderUid: uid, invoiceUid: "INV2", parts: [{ lineId: "A", qty: 1 }, { lineId: "B", qty: 1 }] })).toBe("closed");
    expect((await repo.listTables())[0]).toMatchObject({ name: "T1", status: "available", order: null });
  });

  it("checks each pick against its line", async () => {
    const uid = await seated("T1", [withQty(dish("A"), 2)]);
    await repo.sendToRegister({ orderUid: uid, label: "T1", picks: [{ lineId: "A", qty: 1 }] });
    const cases: [{ lineId: string; qty: number }, string][] = [
      [{ lineId: "Z", qty: 1 }, "UNKNOWN_LINE"],
      [{ lineId: "A", qty: 0 }, "NOT_POSITIVE_QTY"],
      [{ lineId: "A", qty: 3 }, "QTY_TOO_LARGE"],
      [{ lineId: "A", qty: 2 }, "AT_REGISTER"],
    ];
    for (const [pick, code] of cases) expect(await refusal(repo.sendToRegister({ orderUid: uid, label: "T1", picks: [pick] }))).toMatchObject({ code });
    const empty = await seated("T2", []);
    expect(await refusal(repo.sendToRegister({ orderUid: empty, label: "T2" }))).toMatchObject({ code: "EMPTY_ORDER" });
  });

  it("cancels with its note and a till event, freeing the table", async () => {
    const uid = await seated("T1", [withQty(dish("A"), 2)]);
    await repo.cancelOrder(uid, { reason: "الزبون غادر" });
    expect(await order(uid)).toMatchObject({ status: "closed", notes: "أُلغي الطلب" });
    expect(await db.all(`SELECT "kind", "table_order_uid", "amount_minor", "currency", "reason" FROM "till_events"`)).toEqual([
      { kind: "ticket_cancelled", table_order_uid: uid, amount_minor: 3000, currency: "SAR", reason: "الزبون غادر" },
    ]);
    const events = await db.all<{ table_name: string }>(`SELECT "table_name" FROM "outbox" WHERE "table_name" = 'till_events'`);
    expect(events).toHaveLength(1);
    expect((await repo.listTables())[0]!.status).toBe("available");
    expect(await refusal(repo.cancelOrder(uid, { reason: "" }))).toMatchObject({ code: "ORDER_NOT_OPEN" });
  });

  it("keeps a removed line removed through later saves, and kitchen marks through an edit", async () => {
    const uid = await seated("T1", [dish("A"), dish("B")]);
    await repo.markKitchenSent(uid, { lines: [{ lineId: "A" }], at: NOW });
    await repo.saveOrderLines(uid, [withQty(dish("A"), 2)]);
    const saved = await order(uid);
    expect(saved.lines.map((l) => [l.id, l.qty, l.kitchenSentQty])).toEqual([["A", 2, 1]]);
    expect(saved.marks).toEqual([{ id: "B", removedAt: NOW }]);
    await repo.saveOrderLines(uid, [withQty(dish("A"), 2), dish("B")]);
    expect((await order(uid)).lines.map((l) => l.id)).toEqual(["A"]);
    expect((await order(uid)).total).toBe(3000);

    await repo.setLinesReady(uid, ["A"], true);
    const outbox = (await snapshot()).outbox.length;
    await repo.setLinesReady(uid, ["A"], true);
    expect((await snapshot()).outbox).toHaveLength(outbox);
    await repo.setKitchenStatus(uid, "served");
    expect(await order(uid)).toMatchObject({ status: "served" });
    await repo.markKitchenSent(uid, { lines: [{ lineId: "A" }], at: NOW });
    expect(await order(uid)).toMatchObject({ status: "open" });
  });

  it("moves an order and relabels its held cart", async () => {
    const uid = await seated("T1", [dish("A")]);
    await repo.sendToRegister({ orderUid: uid, label: "T1" });
    await repo.moveOrder({ orderUid: uid, targetTableUid: "TB-T4", label: "T4" });
    expect(await order(uid)).toMatchObject({ tableUid: "TB-T4" });
    const held = JSON.parse((await readMeta(db, HELD_ORDERS_KEY))!).orders;
    expect(held[0]).toMatchObject({ customerName: "T4", table: { tableUid: "TB-T4", label: "T4" } });
    expect((await repo.listTables()).map((t) => t.status)).toEqual(["available", "available", "available", "occupied"]);
  });
});
