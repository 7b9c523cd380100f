import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import type { Row, StatementDriver } from "../statement-driver";
import { cashSale, expectEventsCarryRows, SAR, saleLine, snapshot } from "../testing/sale-fixture";
import { freshShopDatabase, insertRows } from "../testing/shop-fixture";
import { RecipeSaleError, StoredValueSaleError } from "./sale-errors";
import type { SaleRequest } from "./sale-request";
import { createShopRepository } from "./shop-repository";

const SHOP = "shop-1";
const DEVICE = "dev-ab12";
const SOLD_AT = "2024-05-01T10:00:00.000Z";

describe.skipIf(!(await replicaDoorsReady()))("recording a sale through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  async function shop(tables: Record<string, Row[]> = {}): Promise<StatementDriver> {
    const db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "products", [
      { uid: "p", name_ar: "p", cost_price: 100 },
      { uid: "milk", name_ar: "milk", cost_price: 50 },
      { uid: "combo", name_ar: "combo", kind: "composite" },
      { uid: "empty-combo", name_ar: "empty", kind: "composite" },
      { uid: "nested", name_ar: "nested", kind: "composite" },
    ]);
    await insertRows(db, SHOP, "product_units", [
      { uid: "u1", product_uid: "p", unit_name: "piece", conversion_factor: 1 },
      { uid: "u12", product_uid: "p", unit_name: "dozen", conversion_factor: 12 },
      { uid: "m1", product_uid: "milk", unit_name: "piece", conversion_factor: 1 },
      { uid: "c1", product_uid: "combo", unit_name: "piece", conversion_factor: 1 },
      { uid: "n1", product_uid: "nested", unit_name: "piece", conversion_factor: 1 },
    ]);
    await insertRows(db, SHOP, "product_recipe_items", [
      { uid: "r1", product_uid: "combo", component_product_uid: "p", qty_per_unit: 2, sort_order: 1 },
      { uid: "r2", product_uid: "combo", component_product_uid: "milk", qty_per_unit: 0.5, sort_order: 2 },
      { uid: "r3", product_uid: "nested", component_product_uid: "combo", qty_per_unit: 1 },
    ]);
    for (const [table, rows] of Object.entries(tables)) await insertRows(db, SHOP, table, rows);
    return db;
  }
  const repo = (db: StatementDriver, deviceId = DEVICE) => createShopRepository(db, { tenantId: SHOP, deviceId });
  const movements = (db: StatementDriver) =>
    db.all(`SELECT "product_uid", "qty_delta", "batch_uid", "notes" FROM "stock_movements" ORDER BY "created_at", "uid"`);
  const batch = (uid: string, expiry: string | null, qty: number): Record<string, Row[]> => ({
    product_batches: [{ uid, product_uid: "milk", batch_number: uid, expiry_date: expiry, received_at: SOLD_AT }],
    stock_movements: [{ uid: `in-${uid}`, product_uid: "milk", qty_delta: qty, reason: "receive", batch_uid: uid }],
  });
  const merged = (...parts: Record<string, Row[]>[]) =>
    parts.reduce<Record<string, Row[]>>((all, part) => {
      for (const [table, rows] of Object.entries(part)) all[table] = [...(all[table] ?? []), ...rows];
      return all;
    }, {});
  // A (expires tomorrow, 1), B (no expiry, 10), C (expired, 5).
  const abc = () => merged(batch("A", "2024-05-02", 1), batch("B", null, 10), batch("C", "2024-04-01", 5));
  const milk = (qty: number) => saleLine({ productUid: "milk", unitUid: "m1", qty, unitPrice: 100 });

  it.each([
    {
      label: "2.5 units at factor 12 move −30 base units",
      stock: {},
      request: cashSale([saleLine({ productUid: "p", unitUid: "u12", qty: 2.5, unitPrice: 1000 })]),
      moved: [{ product_uid: "p", qty_delta: -30, batch_uid: null, notes: null }],
      expired: 0,
    },
    {
      label: "3 units without batches move −3 without batch",
      stock: {},
      request: cashSale([saleLine({ productUid: "p", unitUid: "u1", qty: 3, unitPrice: 100 })]),
      moved: [{ product_uid: "p", qty_delta: -3, batch_uid: null, notes: null }],
      expired: 0,
    },
    {
      label: "a quick item moves no stock",
      stock: {},
      request: cashSale([saleLine({ qty: 1, unitPrice: 500 })]),
      moved: [],
      expired: 0,
    },
    {
      label: "selling 4 takes 1 from A and 3 from B",
      stock: abc(),
      request: cashSale([milk(4)]),
      moved: [
        { product_uid: "milk", qty_delta: -1, batch_uid: "A", notes: null },
        { product_uid: "milk", qty_delta: -3, batch_uid: "B", notes: null },
      ],
      expired: 0,
    },
    {
      label: "with expired allowed, 13 takes 1 from A, 10 from B and 2 from C",
      stock: abc(),
      request: cashSale([milk(13)], { allowExpired: true }),
      moved: [
        { product_uid: "milk", qty_delta: -1, batch_uid: "A", notes: null },
        { product_uid: "milk", qty_delta: -10, batch_uid: "B", notes: null },
        { product_uid: "milk", qty_delta: -2, batch_uid: "C", notes: null },
      ],
      expired: 2,
    },
    {
      label: "without leave for expired stock, what A and B lack goes without batch",
      stock: abc(),
      request: cashSale([milk(13)]),
      moved: [
        { product_uid: "milk", qty_delta: -1, batch_uid: "A", notes: null },
        { product_uid: "milk", qty_delta: -10, batch_uid: "B", notes: null },
        { product_uid: "milk", qty_delta: -2, batch_uid: null, notes: null },
      ],
      expired: 0,
    },
    {
      label: "two lines of one product draw one after the other",
      stock: abc(),
      request: cashSale([milk(1), milk(2)]),
      moved: [
        { product_uid: "milk", qty_delta: -1, batch_uid: "A", notes: null },
        { product_uid: "milk", qty_delta: -2, batch_uid: "B", notes: null },
      ],
      expired: 0,
    },
    {
      label: "a composite sells through its components, its own stock unmoved",
      stock: abc(),
      request: cashSale([saleLine({ productUid: "combo", unitUid: "c1", qty: 3, unitPrice: 900 })]),
      moved: [
        { product_uid: "p", qty_delta: -6, batch_uid: null, notes: "recipe:combo" },
        { product_uid: "milk", qty_delta: -1, batch_uid: "A", notes: "recipe:combo" },
        { product_uid: "milk", qty_delta: -0.5, batch_uid: "B", notes: "recipe:combo" },
      ],
      expired: 0,
    },
  ])("$label", async ({ stock, request, moved, expired }) => {
    const db = await shop(stock);
    const before = await snapshot(db);
    const result = await repo(db).recordSale(request);
    expect((await movements(db)).slice(before.stock_movements!.length)).toEqual(moved);
    expect(result.lines[0]!.soldFromExpiredQty).toBe(expired);
    if (expired > 0) expect(result.lines[0]!.expired).toEqual([{ batchUid: "C", batchNumber: "C", expiryDate: "2024-04-01", qty: 2 }]);
    expect(await db.all(`SELECT "key" FROM "meta" WHERE "key" = 'sales:open_cart'`)).toEqual([]);
    await expectEventsCarryRows(db, before);
  });

  it("costs a composite line by its components and records its figures", async () => {
    const db = await shop();
    const result = await repo(db).recordSale(cashSale([saleLine({ productUid: "combo", unitUid: "c1", qty: 2, unitPrice: 900 })]));
    // One unit costs 2 × 100 + 0.5 × 50 = 225.
    expect(await db.all(`SELECT "cost_price", "total", "profit" FROM "invoice_items"`)).toEqual([
      { cost_price: 225, total: 1800, profit: 1800 - 450 },
    ]);
    expect(result.lines[0]).toMatchObject({ baseQtyDelta: 0, total: 1800, profit: 1350 });
  });

  it.each([
    { label: "inclusive 115.00 carries no header tax", tax: 0, price: 11500, taxAmount: 0, total: 11500 },
    { label: "exclusive 100.00 carries tax 15.00", tax: 1500, price: 10000, taxAmount: 1500, total: 11500 },
  ])("$label", async ({ tax, price, taxAmount, total }) => {
    const db = await shop();
    const request = cashSale([saleLine({ productUid: "p", unitUid: "u1", qty: 1, unitPrice: price })], {
      tax: SAR(tax),
      payments: [{ method: "cash", amount: SAR(total) }],
    });
    const result = await repo(db).recordSale(request);
    expect(result).toMatchObject({ subtotal: price, tax: taxAmount, total });
    expect(await db.all(`SELECT "subtotal", "tax_amount", "total" FROM "invoices"`)).toEqual([
      { subtotal: price, tax_amount: taxAmount, total },
    ]);
  });

  it("writes only the earn row when nothing is burnt", async () => {
    const db = await shop();
    const result = await repo(db).recordSale(
      cashSale([saleLine({ qty: 1, unitPrice: 1200 })], {
        customerUid: "cust",
        loyalty: { customerUid: "cust", earnPoints: 12, burnPoints: 0 },
      }),
    );
    expect(await db.all(`SELECT "customer_uid", "points_delta", "reason" FROM "loyalty_transactions"`)).toEqual([
      { customer_uid: "cust", points_delta: 12, reason: "earn" },
    ]);
    expect(result.loyalty).toEqual({ customerUid: "cust", earned: 12, burned: 0 });
    await expectEventsCarryRows(db);
  });

  it("books a donation on cash first and the rest on the first other tender, recounts the coupon", async () => {
    const db = await shop({ coupons: [{ uid: "cp", code: "SAVE", value: 10, used_count: 7 }] });
    const result = await repo(db).recordSale(
      cashSale([saleLine({ qty: 1, unitPrice: 4730 })], {
        couponUid: "cp",
        payments: [
          { method: "cash", amount: SAR(1000) },
          { method: "card", amount: SAR(4000) },
        ],
        donation: { amount: SAR(270), partnerName: "Charity", partnerId: "charity-1" },
      }),
    );
    const vouchers = await db.all(
      `SELECT "voucher_number", "type", "category", "party_type", "party_uid", "payment_method", "amount", "notes" FROM "vouchers" ORDER BY "amount" DESC`,
    );
    // Cash covers the bill's rest (47.30 + 2.70 − 40.00 card = 10.00) and so the whole donation.
    expect(vouchers).toEqual([
      expect.objectContaining({ type: "receipt", category: "sadaqah", party_type: "charity", party_uid: "charity-1", payment_method: "cash", amount: 270, notes: result.invoiceNumber }),
    ]);
    expect(String(vouchers[0]!.voucher_number)).toBe(`SDQ-${result.donation!.vouchers[0]!.uid.slice(-8)}`);
    expect(await db.get(`SELECT "donation_minor" FROM "invoices"`)).toEqual({ donation_minor: 270 });
    expect(await db.get(`SELECT "used_count" FROM "coupons"`)).toEqual({ used_count: 1 });
    await expectEventsCarryRows(db);

    const split = await shop();
    await repo(split).recordSale(
      cashSale([saleLine({ qty: 1, unitPrice: 4730 })], {
        payments: [
          { method: "cash", amount: SAR(100) },
          { method: "card", amount: SAR(4900) },
        ],
        donation: { amount: SAR(270), partnerName: "Charity", partnerId: null },
      }),
    );
    expect(await split.all(`SELECT "payment_method", "amount" FROM "vouchers" ORDER BY "payment_method"`)).toEqual([
      { payment_method: "card", amount: 170 },
      { payment_method: "cash", amount: 100 },
    ]);
  });

  const ledger = (holder_kind: string, holder_uid: string, amount_delta: number) => ({
    uid: `l-${holder_uid}-${amount_delta}`,
    holder_kind,
    holder_uid,
    amount_delta,
    currency: "SAR",
    reason: "issue",
  });
  const card = (uid: string, more: Row = {}) => ({ uid, code_hash: uid, last4: "1234", issued_amount: 5000, currency: "SAR", ...more });
  const storeCredit = (holderKind: "gift_card" | "customer", holderUid: string, redeem: number, tender = redeem): SaleRequest =>
    cashSale([saleLine({ qty: 1, unitPrice: tender })], {
      customerUid: "cust",
      payments: [{ method: "store_credit", amount: SAR(tender), refNumber: `sv:${holderKind}:${holderUid}:1234` }],
      storedValue: [{ holderKind, holderUid, amount: SAR(redeem) }],
    });

  it.each([
    { label: "store credit 50 against redemptions of 40", request: storeCredit("gift_card", "g1", 4000, 5000), code: "TENDER_MISMATCH" },
    { label: "a card nobody issued", request: storeCredit("gift_card", "nobody", 100), code: "UNKNOWN_CARD" },
    { label: "a blocked card", request: storeCredit("gift_card", "blocked", 100), code: "CARD_NOT_USABLE", message: "gift card blocked is blocked" },
    { label: "a card past its day", request: storeCredit("gift_card", "old", 100), code: "CARD_NOT_USABLE", message: "gift card old is expired" },
    { label: "more than the card holds", request: storeCredit("gift_card", "g1", 5001), code: "INSUFFICIENT_BALANCE" },
    { label: "another customer's credit", request: storeCredit("customer", "someone", 100), code: "WRONG_CUSTOMER" },
    { label: "a card in another currency", request: storeCredit("gift_card", "egp", 100), code: "WRONG_CURRENCY" },
  ])("refuses $label and writes nothing", async ({ request, code, message }) => {
    const db = await shop({
      gift_cards: [card("g1"), card("blocked", { status: "blocked" }), card("old", { expires_on: "2024-04-30" }), card("egp", { currency: "EGP" })],
      stored_value_ledger: [ledger("gift_card", "g1", 5000), ledger("gift_card", "blocked", 5000), ledger("gift_card", "old", 5000)],
    });
    const before = await snapshot(db);
    const error = await repo(db).recordSale(request).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(StoredValueSaleError);
    expect(error).toMatchObject({ code, ...(message ? { message } : {}) });
    expect(await snapshot(db)).toEqual(before);
  });

  it("redeems a card and a customer's credit, answering each balance after", async () => {
    const db = await shop({
      gift_cards: [card("g1", { expires_on: "2024-05-01" })],
      stored_value_ledger: [ledger("gift_card", "g1", 5000), ledger("customer", "cust", 300)],
    });
    const result = await repo(db).recordSale(
      cashSale([saleLine({ qty: 1, unitPrice: 3300 })], {
        customerUid: "cust",
        payments: [{ method: "store_credit", amount: SAR(3300) }],
        storedValue: [
          { holderKind: "gift_card", holderUid: "g1", amount: SAR(1000) },
          { holderKind: "gift_card", holderUid: "g1", amount: SAR(2000) },
          { holderKind: "customer", holderUid: "cust", amount: SAR(300) },
        ],
      }),
    );
    expect(result.storedValue.map((r) => r.balanceAfter)).toEqual([4000, 2000, 0]);
    expect(await db.all(`SELECT "amount_delta", "reason" FROM "stored_value_ledger" WHERE "reason" = 'redeem' ORDER BY "amount_delta"`)).toEqual([
      { amount_delta: -2000, reason: "redeem" },
      { amount_delta: -1000, reason: "redeem" },
      { amount_delta: -300, reason: "redeem" },
    ]);
  });

  it.each([
    { label: "a composite without components", product: "empty-combo", code: "RECIPE_MISSING" },
    { label: "a composite made of a composite", product: "nested", code: "RECIPE_NESTED" },
  ])("refuses $label", async ({ product, code }) => {
    const db = await shop();
    const error = await repo(db)
      .recordSale(cashSale([saleLine({ productUid: product, unitUid: null, qty: 1, unitPrice: 100 })]))
      .catch((e: unknown) => e);
    expect(error).toBeInstanceOf(RecipeSaleError);
    expect(error).toMatchObject({ code, message: `composite product ${product}: ${code}` });
  });

  it.each([
    { label: "no lines", request: cashSale([]), message: "a sale needs at least one line" },
    {
      label: "points that are not whole",
      request: cashSale([milk(1)], { customerUid: "c", loyalty: { customerUid: "c", earnPoints: 1.5, burnPoints: 0 } }),
      message: "earnPoints must be a whole number >= 0, got 1.5",
    },
    {
      label: "points without a customer",
      request: cashSale([milk(1)], { loyalty: { customerUid: null, earnPoints: 0, burnPoints: 3 } }),
      message: "loyalty points need a customer: points belong to a person",
    },
    {
      label: "points for someone else",
      request: cashSale([milk(1)], { customerUid: "a", loyalty: { customerUid: "b", earnPoints: 3, burnPoints: 0 } }),
      message: "the sale is for customer a but its points would go to b",
    },
    {
      label: "a unit the shop does not have",
      request: cashSale([saleLine({ productUid: "p", unitUid: "gone", qty: 1, unitPrice: 1 })]),
      message: "unknown product unit gone: cannot convert quantity to base units",
    },
    {
      label: "a donation riding a deferred tender",
      request: cashSale([milk(1)], {
        customerUid: "c",
        payments: [{ method: "deferred", amount: SAR(200) }],
        donation: { amount: SAR(100), partnerName: "x", partnerId: null },
      }),
      message: "a donation cannot ride a deferred tender",
    },
    {
      label: "a donation the tenders do not cover",
      request: cashSale([milk(1)], { donation: { amount: SAR(100), partnerName: "x", partnerId: null } }),
      message: "the tenders do not cover the bill and the donation",
    },
  ])("refuses $label", async ({ request, message }) => {
    const db = await shop();
    const before = await snapshot(db);
    await expect(repo(db).recordSale(request)).rejects.toThrow(message);
    expect(await snapshot(db)).toEqual(before);
  });

  it.each([
    { label: "a unit factor that is not a number", table: "product_units", row: { uid: "bad", product_uid: "p", unit_name: "x", conversion_factor: "abc" }, unit: "bad", product: "p", message: 'product unit bad: "conversion_factor" is not a finite number ("abc")' },
    { label: "a recipe quantity that is not a number", table: "product_recipe_items", row: { uid: "r9", product_uid: "empty-combo", component_product_uid: "p", qty_per_unit: "x" }, unit: null, product: "empty-combo", message: 'recipe line of empty-combo: "qty_per_unit" is not a finite number ("x")' },
  ])("refuses a sale over $label, naming it, and writes nothing", async ({ table, row, unit, product, message }) => {
    const db = await shop({ [table]: [row] });
    const before = await snapshot(db);
    await expect(repo(db).recordSale(cashSale([saleLine({ productUid: product, unitUid: unit, qty: 1, unitPrice: 100 })]))).rejects.toThrow(message);
    expect(await snapshot(db)).toEqual(before);
  });

  describe("invoice numbers", () => {
    const sell = (db: StatementDriver, deviceId = DEVICE, soldAt = SOLD_AT) =>
      repo(db, deviceId).recordSale(cashSale([saleLine({ qty: 1, unitPrice: 100 })], { soldAt }));
    const invoice = (number: string) => ({ uid: `inv-${number}`, invoice_number: number, currency: "SAR", sold_at: SOLD_AT });

    it.each([
      { label: "dev-ab12 numbers with AB12", device: "dev-ab12", tables: {}, expected: "AB12-240501-0001" },
      { label: "a device uid without letters or digits numbers with POS", device: "--", tables: {}, expected: "POS-240501-0001" },
      {
        label: "a new day starts at 0001 after 0412",
        device: DEVICE,
        tables: { meta: [{ key: "sales:last_invoice_number", value: "AB12-240430-0412" }], invoices: [invoice("AB12-240430-0412")] },
        expected: "AB12-240501-0001",
      },
      {
        label: "the 10,000th sale of the day has 10000",
        device: DEVICE,
        tables: { meta: [{ key: "sales:last_invoice_number", value: "AB12-240501-9999" }] },
        expected: "AB12-240501-10000",
      },
      {
        label: "a file rebuilt holding today's invoices continues after the largest, as numbers",
        device: DEVICE,
        tables: { invoices: [invoice("AB12-240501-0009"), invoice("AB12-240501-0010"), invoice("AB12-240501-00x1"), invoice("CD34-240501-0500")] },
        expected: "AB12-240501-0011",
      },
      {
        label: "meta ahead of the rows wins",
        device: DEVICE,
        tables: { meta: [{ key: "sales:last_invoice_number", value: "AB12-240501-0020" }], invoices: [invoice("AB12-240501-0003")] },
        expected: "AB12-240501-0021",
      },
      {
        label: "an unreadable meta value is ignored",
        device: DEVICE,
        tables: { meta: [{ key: "sales:last_invoice_number", value: "AB12-241301-0005" }] },
        expected: "AB12-240501-0001",
      },
    ])("$label", async ({ device, tables, expected }) => {
      const db = await shop(tables as Record<string, Row[]>);
      expect((await sell(db, device)).invoiceNumber).toBe(expected);
      expect(await db.get(`SELECT "value" FROM "meta" WHERE "key" = 'sales:last_invoice_number'`)).toEqual({ value: expected });
    });

    it("takes the next free number when meta was erased after two sales today", async () => {
      const db = await shop();
      await sell(db);
      await sell(db);
      await db.run(`DELETE FROM "meta" WHERE "key" = 'sales:last_invoice_number'`);
      expect((await sell(db)).invoiceNumber).toBe("AB12-240501-0003");
    });
  });

  it("sends its statements by phase: BEGIN with the reads, the batches, every write together with the COMMIT", async () => {
    const db = await shop(abc());
    const sale = cashSale([milk(4), saleLine({ productUid: "combo", unitUid: "c1", qty: 1, unitPrice: 900 })], {
      customerUid: "cust",
      loyalty: { customerUid: "cust", earnPoints: 5, burnPoints: 0 },
    });
    const { turns } = await replicas.turns(() => repo(db).recordSale(sale));

    const words = turns.map((statements) => statements.map((sql) => sql.split(" ")[0]!));
    expect(words.map((statements) => [...new Set(statements)])).toEqual([
      ["BEGIN", "SELECT"],
      ["WITH"],
      ["INSERT", "DELETE", "COMMIT"],
    ]);
    // Every row and its event go in the one phase of writes, each table's rows in one statement and all the
    // events in one more, with the invoice counter's meta row and the open cart's removal.
    expect(turns[2]!.slice(0, -1).map((sql) => /^(?:INSERT (?:OR FAIL )?INTO|DELETE FROM) "(\w+)"/.exec(sql)?.[1])).toEqual([
      "invoices",
      "invoice_items",
      "stock_movements",
      "invoice_payments",
      "loyalty_transactions",
      "outbox",
      "meta",
      "meta",
    ]);
  });

  it("reads the batches with the other reads once it knows the branch, and again when the branch moved", async () => {
    const db = await shop(abc());
    const repository = repo(db);
    const firstTurns = async () => {
      const { turns } = await replicas.turns(() => repository.recordSale(cashSale([milk(1)])));
      return turns.map((statements) => [...new Set(statements.map((sql) => sql.split(" ")[0]!))]);
    };
    expect(await firstTurns()).toEqual([["BEGIN", "SELECT"], ["WITH"], ["INSERT", "DELETE", "COMMIT"]]);
    // The second sale sees what the first drew: A is empty, so it draws from B.
    expect(await firstTurns()).toEqual([["BEGIN", "SELECT", "WITH"], ["INSERT", "DELETE", "COMMIT"]]);
    await insertRows(db, SHOP, "device_branches", [{ uid: "bind", branch_uid: "north", bound_device_uid: DEVICE }]);
    expect(await firstTurns()).toEqual([["BEGIN", "SELECT", "WITH"], ["WITH"], ["INSERT", "DELETE", "COMMIT"]]);
    const sold = await db.all(`SELECT "batch_uid", "branch_uid" FROM "stock_movements" WHERE "reason" = 'sale' ORDER BY "created_at", "uid"`);
    expect(sold).toEqual([
      { batch_uid: "A", branch_uid: SHOP },
      { batch_uid: "B", branch_uid: SHOP },
      { batch_uid: null, branch_uid: "north" },
    ]);
  });

  it("leaves no row, event or meta change when any statement of the posting fails", async () => {
    const request = cashSale([milk(13), saleLine({ productUid: "combo", unitUid: "c1", qty: 1, unitPrice: 900 })], {
      allowExpired: true,
      customerUid: "cust",
      couponUid: "cp",
      loyalty: { customerUid: "cust", earnPoints: 5, burnPoints: 2 },
      payments: [{ method: "cash", amount: SAR(2500) }],
      donation: { amount: SAR(100), partnerName: "Charity", partnerId: null },
    });
    const tables = merged(abc(), { coupons: [{ uid: "cp", code: "SAVE", value: 10, used_count: 7 }], meta: [{ key: "sales:open_cart", value: "{}" }] });
    const probe = await shop(tables);
    const start = replicas.calls.length;
    await repo(probe).recordSale(request);
    const statements = replicas.calls.length - start;
    expect(replicas.calls.at(start)?.args).toEqual({ sql: "BEGIN IMMEDIATE" });
    expect(replicas.calls.at(-1)?.args).toEqual({ sql: "COMMIT", whole: true });

    // A failed posting leaves the file as it was, so one file serves every trial.
    const db = await shop(tables);
    const before = await snapshot(db);
    for (let failAt = 0; failAt < statements; failAt++) {
      let seen = 0;
      replicas.intercept = (call) =>
        call.command !== "wendrilo_db_exec" || !String(call.args?.sql).startsWith("ROLLBACK")
          ? seen++ === failAt
            ? { code: "SQLITE_IOERR", message: `injected at statement ${failAt}` }
            : undefined
          : undefined;
      await expect(repo(db).recordSale(request)).rejects.toThrow(`injected at statement ${failAt}`);
      replicas.intercept = undefined;
      expect(await snapshot(db), `failure at statement ${failAt}`).toEqual(before);
    }
    await repo(db).recordSale(request);
    await expectEventsCarryRows(db, before);
  }, 120_000);
});
