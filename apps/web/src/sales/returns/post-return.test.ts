import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createShopRepository } from "../../local-db/repository/shop-repository";
import type { SaleRequest } from "../../local-db/repository/sale-request";
import type { Row, StatementDriver } from "../../local-db/statement-driver";
import { cashSale, expectEventsCarryRows, SAR, saleLine, snapshot } from "../../local-db/testing/sale-fixture";
import { freshShopDatabase, insertRows } from "../../local-db/testing/shop-fixture";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { postReturn, type ReturnRequest } from "./post-return";
import { ReturnPostError } from "./return-errors";
import { createReturnDesk } from "./return-desk";
import { OPEN_GUARD } from "../../staff/guard-testing";
import { taxInForce } from "../tax-history";

const SHOP = "shop-1";
const DEVICE = "dev-ab12";
const context = { tenantId: SHOP, deviceId: DEVICE, now: () => new Date("2024-05-02T09:00:00.000Z") };
const INCLUSIVE = { ratePercent: 15, inclusive: true };

describe.skipIf(!(await replicaDoorsReady()))("returns through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  async function shop(tables: Record<string, Row[]> = {}): Promise<StatementDriver> {
    const db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "products", [
      { uid: "milk", name_ar: "milk", cost_price: 10 },
      { uid: "p", name_ar: "p" },
      { uid: "combo", name_ar: "combo", kind: "composite" },
    ]);
    await insertRows(db, SHOP, "product_units", [
      { uid: "m1", product_uid: "milk", unit_name: "piece", conversion_factor: 1 },
      { uid: "m6", product_uid: "milk", unit_name: "six", conversion_factor: 6 },
      { uid: "c1", product_uid: "combo", unit_name: "piece", conversion_factor: 1 },
    ]);
    await insertRows(db, SHOP, "product_recipe_items", [
      { uid: "r1", product_uid: "combo", component_product_uid: "milk", qty_per_unit: 2 },
      { uid: "r2", product_uid: "combo", component_product_uid: "p", qty_per_unit: 1 },
    ]);
    for (const [table, rows] of Object.entries(tables)) await insertRows(db, SHOP, table, rows);
    return db;
  }
  const sell = async (db: StatementDriver, request: SaleRequest) => {
    const result = await createShopRepository(db, { tenantId: SHOP, deviceId: DEVICE }).recordSale(request);
    const items = await db.all<{ uid: string }>(`SELECT "uid" FROM "invoice_items" WHERE "invoice_uid" = ? ORDER BY "uid"`, [result.invoiceUid]);
    return { invoiceUid: result.invoiceUid, items: items.map((i) => i.uid) };
  };
  const ask = (invoiceUid: string, lines: ReturnRequest["lines"], more: Partial<ReturnRequest> = {}): ReturnRequest => ({
    invoiceUid,
    lines,
    reason: "defective",
    refundMethod: "cash",
    taxAt: () => INCLUSIVE,
    ...more,
  });
  const batches = {
    product_batches: [
      { uid: "A", product_uid: "milk", batch_number: "A", expiry_date: "2024-06-01", received_at: "2024-04-01" },
      { uid: "B", product_uid: "milk", batch_number: "B", expiry_date: null, received_at: "2024-04-01" },
    ],
    stock_movements: [
      { uid: "in-A", product_uid: "milk", qty_delta: 1, reason: "receive", batch_uid: "A" },
      { uid: "in-B", product_uid: "milk", qty_delta: 3, reason: "receive", batch_uid: "B" },
    ],
  };
  const returnMovements = (db: StatementDriver) =>
    db.all(`SELECT "product_uid", "qty_delta", "batch_uid", "notes" FROM "stock_movements" WHERE "reason" = 'return' ORDER BY "uid"`);

  it("refunds 33, 34, 33 for three returns of 1 of 3 and then refuses a fourth", async () => {
    const db = await shop();
    const before = await snapshot(db);
    const sale = await sell(db, cashSale([saleLine({ productUid: "p", qty: 3, unitPrice: 100, discount: SAR(200) })]));
    const outcomes = [];
    for (let i = 0; i < 3; i++) {
      const result = await postReturn(db, context, ask(sale.invoiceUid, [{ invoiceItemUid: sale.items[0]!, qty: 1, restock: false }]));
      outcomes.push([result.total, result.invoiceStatus, result.returnNumber]);
    }
    expect(outcomes).toEqual([
      [33, "partially_returned", "RAB12-240502-0001"],
      [34, "partially_returned", "RAB12-240502-0002"],
      [33, "fully_returned", "RAB12-240502-0003"],
    ]);
    const updates = await db.all<{ payload: string }>(`SELECT "payload" FROM "outbox" WHERE "action" = 'update' ORDER BY "seq"`);
    expect(updates.map((u) => JSON.parse(u.payload).status)).toEqual(["partially_returned", "fully_returned"]);
    const fourth = await postReturn(db, context, ask(sale.invoiceUid, [{ invoiceItemUid: sale.items[0]!, qty: 1, restock: false }])).catch((e: unknown) => e);
    expect(fourth).toMatchObject({ name: "ReturnPostError", code: "INVOICE_NOT_COMPLETED" });
    await expectEventsCarryRows(db, before);
  });

  it("refuses a fourth return of a line when another line keeps the invoice open", async () => {
    const db = await shop();
    const sale = await sell(db, cashSale([saleLine({ qty: 3, unitPrice: 100 }), saleLine({ qty: 1, unitPrice: 50 })]));
    const first = { invoiceItemUid: sale.items[0]!, qty: 1, restock: false };
    for (let i = 0; i < 3; i++) await postReturn(db, context, ask(sale.invoiceUid, [first]));
    const error = await postReturn(db, context, ask(sale.invoiceUid, [first])).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ReturnPostError);
    expect(error).toMatchObject({ code: "QTY_INVALID", lines: [{ invoiceItemUid: sale.items[0], code: "EXCEEDS_REMAINING" }] });
  });

  it.each([
    { label: "nothing selected", lines: () => [], request: {}, code: "NOTHING_SELECTED" },
    { label: "credit without a customer", lines: (item: string) => [{ invoiceItemUid: item, qty: 1, restock: false }], request: { refundMethod: "credit" }, code: "CREDIT_REQUIRES_CUSTOMER" },
    { label: "an unknown refund method", lines: (item: string) => [{ invoiceItemUid: item, qty: 1, restock: false }], request: { refundMethod: "gold" }, code: "REFUND_METHOD_INVALID" },
    { label: "an unknown reason", lines: (item: string) => [{ invoiceItemUid: item, qty: 1, restock: false }], request: { reason: "bored" }, code: "REASON_INVALID" },
    { label: "an invoice that does not exist", lines: (item: string) => [{ invoiceItemUid: item, qty: 1, restock: false }], request: { invoiceUid: "nope" }, code: "INVOICE_NOT_FOUND" },
  ])("refuses $label with $code and writes nothing", async ({ lines, request, code }) => {
    const db = await shop();
    const sale = await sell(db, cashSale([saleLine({ qty: 3, unitPrice: 100 })]));
    const before = await snapshot(db);
    const error = await postReturn(db, context, ask(sale.invoiceUid, lines(sale.items[0]!), request)).catch((e: unknown) => e);
    expect(error).toMatchObject({ name: "ReturnPostError", code });
    expect(await snapshot(db)).toEqual(before);
  });

  it("names each refused line and writes nothing", async () => {
    const db = await shop();
    const sale = await sell(db, cashSale([saleLine({ qty: 3, unitPrice: 100 }), saleLine({ qty: 1, unitPrice: 50 })]));
    const before = await snapshot(db);
    const error = await postReturn(
      db,
      context,
      ask(sale.invoiceUid, [
        { invoiceItemUid: sale.items[0]!, qty: 0, restock: false },
        { invoiceItemUid: sale.items[1]!, qty: 2, restock: false },
        { invoiceItemUid: "other", qty: 1, restock: false },
        { invoiceItemUid: sale.items[0]!, qty: Number.NaN, restock: false },
      ]),
    ).catch((e: unknown) => e);
    expect(error).toMatchObject({
      code: "QTY_INVALID",
      lines: [
        { invoiceItemUid: sale.items[0], code: "NOT_POSITIVE" },
        { invoiceItemUid: sale.items[1], code: "EXCEEDS_SOLD" },
        { invoiceItemUid: "other", code: "NOT_ON_INVOICE" },
        { invoiceItemUid: sale.items[0], code: "NOT_POSITIVE" },
      ],
    });
    expect(await snapshot(db)).toEqual(before);
  });

  it("lays restocked units back onto the batches the sale drew from, in its order, the rest without batch", async () => {
    const db = await shop(batches);
    // 5 sold: 1 from A, 3 from B, 1 without batch.
    const sale = await sell(db, cashSale([saleLine({ productUid: "milk", unitUid: "m1", qty: 5, unitPrice: 100 })]));
    const line = (qty: number) => [{ invoiceItemUid: sale.items[0]!, qty, restock: true }];
    await postReturn(db, context, ask(sale.invoiceUid, line(2)));
    const result = await postReturn(db, context, ask(sale.invoiceUid, line(3)));
    expect(await returnMovements(db)).toEqual([
      { product_uid: "milk", qty_delta: 1, batch_uid: "A", notes: null },
      { product_uid: "milk", qty_delta: 1, batch_uid: "B", notes: null },
      { product_uid: "milk", qty_delta: 2, batch_uid: "B", notes: null },
      { product_uid: "milk", qty_delta: 1, batch_uid: null, notes: null },
    ]);
    expect(result.restocked).toEqual([{ productUid: "milk", qty: 3 }]);
  });

  it("gives back a composite's components in proportion, in base units of the unit sold", async () => {
    const db = await shop(batches);
    // 2 combos: 4 milk (1 A, 3 B) and 2 p.
    const sale = await sell(db, cashSale([saleLine({ productUid: "combo", unitUid: "c1", qty: 2, unitPrice: 500 })]));
    await postReturn(db, context, ask(sale.invoiceUid, [{ invoiceItemUid: sale.items[0]!, qty: 1, restock: true }]));
    expect(await returnMovements(db)).toEqual([
      { product_uid: "milk", qty_delta: 1, batch_uid: "A", notes: "recipe:combo" },
      { product_uid: "milk", qty_delta: 1, batch_uid: "B", notes: "recipe:combo" },
      { product_uid: "p", qty_delta: 1, batch_uid: null, notes: "recipe:combo" },
    ]);
  });

  it.each([
    { label: "restocks a line sold in sixes by its factor", unit: "m6", qty: 1, back: 6 },
    { label: "does not restock when asked not to", unit: "m1", qty: 1, back: null },
  ])("$label", async ({ unit, qty, back }) => {
    const db = await shop();
    const sale = await sell(db, cashSale([saleLine({ productUid: "milk", unitUid: unit, qty: 2, unitPrice: 100 })]));
    await postReturn(db, context, ask(sale.invoiceUid, [{ invoiceItemUid: sale.items[0]!, qty, restock: back !== null }]));
    expect((await returnMovements(db)).map((m) => m.qty_delta)).toEqual(back === null ? [] : [back]);
  });

  it.each([
    { label: "credit for a customer who paid", payments: [{ method: "cash", amount: SAR(300) }], credit: [{ holder_uid: "cust", amount_delta: 100, reason: "refund_credit" }] },
    {
      label: "no new credit when the sale was partly on account",
      payments: [{ method: "cash", amount: SAR(100) }, { method: "deferred", amount: SAR(200) }],
      credit: [],
    },
  ])("$label", async ({ payments, credit }) => {
    const db = await shop();
    const sale = await sell(db, cashSale([saleLine({ qty: 3, unitPrice: 100 })], { customerUid: "cust", payments }));
    await postReturn(db, context, ask(sale.invoiceUid, [{ invoiceItemUid: sale.items[0]!, qty: 1, restock: false }], { refundMethod: "credit" }));
    expect(await db.all(`SELECT "holder_uid", "amount_delta", "reason" FROM "stored_value_ledger"`)).toEqual(credit);
  });

  // The shop went from 15 % to 5 % inclusive at `changed`; the fixture's sale was made on 1 May 2024.
  const fiveSince = (changed: string) => (soldAt: string) => taxInForce([{ until: changed, ...INCLUSIVE }], { ratePercent: 5, inclusive: true }, soldAt);
  it.each([
    { label: "the header tax's share", tax: 1500, unitPrice: 5000, taxAt: () => ({ ratePercent: 15, inclusive: false }), refundedTax: 750 },
    { label: "the tax inside an inclusive refund", tax: 0, unitPrice: 5750, taxAt: () => INCLUSIVE, refundedTax: 750 },
    { label: "the tax inside an inclusive refund at the rate of its sale, changed since", tax: 0, unitPrice: 5750, taxAt: fiveSince("2025-01-01T00:00:00.000Z"), refundedTax: 750 },
    { label: "the tax inside an inclusive refund at today's rate, changed before the sale", tax: 0, unitPrice: 5750, taxAt: fiveSince("2024-01-01T00:00:00.000Z"), refundedTax: 274 },
  ])("reports $label", async ({ tax, unitPrice, taxAt, refundedTax }) => {
    const db = await shop();
    const sale = await sell(db, cashSale([saleLine({ qty: 2, unitPrice })], { tax: SAR(tax), payments: [{ method: "cash", amount: SAR(11500) }] }));
    const result = await postReturn(db, context, ask(sale.invoiceUid, [{ invoiceItemUid: sale.items[0]!, qty: 1, restock: false }], { taxAt }));
    expect(result).toMatchObject({ total: 5750, refundedTax });
  });

  it("shows what each line has left and answers refusals as values by code", async () => {
    const db = await shop();
    const sale = await sell(db, cashSale([saleLine({ qty: 3, unitPrice: 100 }), saleLine({ qty: 1.5, unitPrice: 50, unitName: "kg" })]));
    const desk = createReturnDesk({ db, tenantId: SHOP, deviceId: DEVICE, taxAt: () => INCLUSIVE, staffUid: () => "s1", guard: OPEN_GUARD, shiftUid: () => null, now: context.now });
    const ask = { invoiceUid: sale.invoiceUid, reason: "other", refundMethod: "cash" };
    const posted = await desk.post({ ...ask, lines: [{ invoiceItemUid: sale.items[1]!, qty: 0.5, restock: false }] });
    expect(posted).toMatchObject({ status: "posted", result: { total: 25 } });
    expect((await desk.load(sale.invoiceUid))?.lines.map((l) => [l.sold, l.left, l.unitName])).toEqual([
      [3, 3, null],
      [1.5, 1, "kg"],
    ]);
    expect(await desk.post({ ...ask, lines: [{ invoiceItemUid: sale.items[1]!, qty: 2, restock: false }] })).toEqual({
      status: "refused",
      code: "QTY_INVALID",
      lines: [{ invoiceItemUid: sale.items[1], code: "EXCEEDS_SOLD" }],
    });
    expect(await desk.load("nope")).toBeNull();
    expect(await db.get(`SELECT "staff_uid" FROM "returns"`)).toEqual({ staff_uid: "s1" });
  });
});
