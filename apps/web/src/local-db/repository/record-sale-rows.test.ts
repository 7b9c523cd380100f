import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import type { Row, StatementDriver } from "../statement-driver";
import { POSTED_TABLES, SAR, cashSale, saleLine } from "../testing/sale-fixture";
import { freshShopDatabase, insertRows } from "../testing/shop-fixture";
import { couponRecount } from "./invoices";
import { OPEN_CART_KEY, recordSale } from "./record-sale";
import { PostedRows } from "./record-sale-rows";
import { LAST_INVOICE_NUMBER_KEY } from "./sale-numbers";
import type { SaleRequest } from "./sale-request";
import { WriteList, type RowValues } from "./write-list";

const SHOP = "shop-1";
const DEVICE = "dev-ab12";
const POSTED_AT = "2024-05-01T10:00:07.125Z";

/** Every table a posting writes or counts. */
const TABLES = [...POSTED_TABLES, "outbox", "meta", "coupons"];

describe.skipIf(!(await replicaDoorsReady()))("the rows a posting stores", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  const batch = (uid: string, expiry: string | null, qty: number): Record<string, Row[]> => ({
    product_batches: [{ uid, product_uid: "milk", batch_number: uid, expiry_date: expiry, received_at: "2024-04-01T00:00:00.000Z" }],
    stock_movements: [{ uid: `in-${uid}`, product_uid: "milk", qty_delta: qty, reason: "receive", batch_uid: uid }],
  });
  const card = (uid: string) => ({ uid, code_hash: uid, last4: "1234", issued_amount: 5000, currency: "SAR" });
  const ledger = (holder_kind: string, holder_uid: string, amount_delta: number) => ({
    uid: `l-${holder_uid}`,
    holder_kind,
    holder_uid,
    amount_delta,
    currency: "SAR",
    reason: "issue",
  });

  async function shop(): Promise<StatementDriver> {
    const db = await freshShopDatabase(replicas);
    const tables: [string, Row[]][] = [
      ["products", [
        { uid: "p", name_ar: "p", cost_price: 100 },
        { uid: "milk", name_ar: "milk", cost_price: 50 },
        { uid: "combo", name_ar: "combo", kind: "composite" },
      ]],
      ["product_units", [
        { uid: "u12", product_uid: "p", unit_name: "dozen", conversion_factor: 12 },
        { uid: "m1", product_uid: "milk", unit_name: "piece", conversion_factor: 1 },
        { uid: "c1", product_uid: "combo", unit_name: "piece", conversion_factor: 1 },
      ]],
      ["product_recipe_items", [
        { uid: "r1", product_uid: "combo", component_product_uid: "p", qty_per_unit: 2, sort_order: 1 },
        { uid: "r2", product_uid: "combo", component_product_uid: "milk", qty_per_unit: 0.5, sort_order: 2 },
      ]],
      ["coupons", [{ uid: "cp", code: "SAVE", value: 10, used_count: 7 }]],
      ["gift_cards", [card("g1")]],
      ["stored_value_ledger", [ledger("gift_card", "g1", 5000), ledger("customer", "cust", 800)]],
      ["outbox", [{ uid: "earlier", table_name: "customers", action: "update", row_uid: "cust", payload: "{}", created_at: POSTED_AT, seq: 41 }]],
      ["meta", [{ key: OPEN_CART_KEY, value: "{}" }]],
    ];
    // A (expires tomorrow, 1), B (no expiry, 10), C (expired, 5).
    for (const part of [batch("A", "2024-05-02", 1), batch("B", null, 10), batch("C", "2024-04-01", 5)]) {
      tables.push(...Object.entries(part));
    }
    for (const [table, rows] of tables) await insertRows(db, SHOP, table, rows);
    return db;
  }

  /** Every row of every table the posting touches, in storage order, with each value's storage class. */
  async function stored(db: StatementDriver): Promise<Record<string, Row[]>> {
    const dump: Record<string, Row[]> = {};
    for (const table of TABLES) {
      const columns = (await db.all<{ name: string }>(`SELECT "name" FROM pragma_table_info(?)`, [table])).map((c) => c.name);
      const types = columns.map((c) => `typeof("${c}") AS "${c}:type"`).join(", ");
      dump[table] = await db.all(`SELECT "rowid" AS "rowid:", *, ${types} FROM "${table}" ORDER BY "rowid"`);
    }
    return dump;
  }

  interface Event {
    uid: string;
    table_name: string;
    payload: string;
  }
  /** The posting's events in seq order: their payloads are the rows as told, in the order told. */
  const eventsOf = (db: StatementDriver) =>
    db.all<Event & Row>(`SELECT "uid", "table_name", "payload" FROM "outbox" WHERE "uid" <> 'earlier' ORDER BY "seq"`);

  /** The same posting written one row per statement, each row followed by its event, on a fresh shop. */
  async function oneByOne(events: readonly Event[], invoiceNumber: string, coupon: boolean): Promise<Record<string, Row[]>> {
    const db = await shop();
    let next = 0;
    const writes = new WriteList(() => events[next++]!.uid, POSTED_AT);
    for (const event of events) writes.insert(event.table_name, JSON.parse(event.payload) as RowValues & { uid: string });
    if (coupon) writes.raw(couponRecount(SHOP, POSTED_AT, ["cp"]));
    writes.meta(LAST_INVOICE_NUMBER_KEY, invoiceNumber);
    writes.meta(OPEN_CART_KEY, null);
    await db.transaction((tx) => writes.send(tx));
    return stored(db);
  }

  function counter(): () => string {
    let n = 0;
    return () => `ID${String(++n).padStart(24, "0")}`;
  }
  const post = (db: StatementDriver, request: SaleRequest) =>
    recordSale(db, { tenantId: SHOP, deviceId: DEVICE, newId: counter(), now: () => new Date(POSTED_AT) }, request);

  const milk = (qty: number) => saleLine({ productUid: "milk", unitUid: "m1", productName: "حليب \"طازج\"", qty, unitPrice: 100 });
  const representative = cashSale(
    [
      milk(13),
      saleLine({ productUid: "combo", unitUid: "c1", productName: "combo", qty: 1, unitPrice: 900 }),
      saleLine({ productUid: "p", unitUid: "u12", unitName: "dozen", qty: 2.5, unitPrice: 1000, costPrice: SAR(1200), discount: SAR(100) }),
      saleLine({ qty: 1, unitPrice: 550, modifiersText: " extra hot\n", priceOverridden: true, approvedByStaffUid: "boss", uid: "given-line" }),
      milk(-1),
    ],
    {
      allowExpired: true,
      discount: SAR(150),
      tax: SAR(750),
      couponUid: "cp",
      customerUid: "cust",
      customerName: "Ada",
      customerPhone: "+966500000000",
      shiftUid: "shift-1",
      staffUid: "staff-1",
      notes: "table 4",
      payments: [
        { method: "card", amount: SAR(4300), refNumber: "T-77" },
        { method: "store_credit", amount: SAR(1500), refNumber: "sv:gift_card:g1:1234", uid: "given-payment" },
        { method: "cash", amount: SAR(100) },
      ],
      storedValue: [
        { holderKind: "gift_card", holderUid: "g1", amount: SAR(1000) },
        { holderKind: "customer", holderUid: "cust", amount: SAR(500) },
      ],
      donation: { amount: SAR(250), partnerName: "Charity", partnerId: "charity-1" },
      loyalty: { customerUid: "cust", earnPoints: 57, burnPoints: 10 },
    },
  );

  it("stores a sale of every kind of row exactly as one statement per row and per event did", async () => {
    const db = await shop();
    const result = await post(db, representative);
    // The fixture reaches every kind of row: both donation parts, batch slices, components, both loyalty rows.
    const counts = await db.all(
      `SELECT (SELECT COUNT(*) FROM "vouchers") AS "vouchers", (SELECT COUNT(*) FROM "loyalty_transactions") AS "loyalty", ` +
        `(SELECT COUNT(*) FROM "stock_movements" WHERE "reason" = 'sale') AS "movements"`,
    );
    expect(counts).toEqual([{ vouchers: 2, loyalty: 2, movements: 7 }]);

    const events = await eventsOf(db);
    expect(result.outboxUids).toEqual(events.map((e) => e.uid));
    const posted = await stored(db);
    expect(posted).toEqual(await oneByOne(events, result.invoiceNumber, true));
  });

  it("stores a sale of fractions and of texts with every escape JSON has as one row per statement did", async () => {
    const db = await shop();
    await insertRows(db, SHOP, "product_units", [{ uid: "twelfth", product_uid: "p", unit_name: "1/12", conversion_factor: 1 / 12 }]);
    const request = cashSale(
      [
        saleLine({ productUid: "p", unitUid: "twelfth", unitName: "1/12", qty: 2, unitPrice: 100, productName: 'a\tb"c\\d\u0001\u001f\u007f😀' }),
        saleLine({ qty: 0.125, unitPrice: 800, productName: "line\r\nbreak", modifiersText: "x\by\fz" }),
      ],
      { customerName: "حليب\u2028" },
    );
    const result = await post(db, request);
    const events = await eventsOf(db);
    expect(JSON.parse(events[1]!.payload)).toMatchObject({ conversion_factor: 1 / 12, product_name: 'a\tb"c\\d\u0001\u001f\u007f😀' });
    const posted = await stored(db);
    expect(posted).toEqual(await oneByOne(events, result.invoiceNumber, false));
  });

  it("stores a sale of thousands of lines, past what one statement may bind, as one row per statement did", async () => {
    const lines = Array.from({ length: 5000 }, (_, k) =>
      k % 5 === 0 ? saleLine({ qty: 1, unitPrice: 10 + k, productName: `quick ${k}` }) : saleLine({ productUid: "p", productName: "p", qty: 1, unitPrice: 7 }),
    );
    const request = cashSale(lines, { customerUid: "cust", loyalty: { customerUid: "cust", earnPoints: 3, burnPoints: 0 } });
    const db = await shop();
    const result = await post(db, request);
    const posted = await stored(db);
    expect(posted).toEqual(await oneByOne(await eventsOf(db), result.invoiceNumber, false));
  }, 120_000);

  it.each([
    { label: "one row and event per statement", most: 5 },
    { label: "two rows and four events per statement", most: 20 },
  ])("writes the same rows and events when each statement binds at most $most values ($label)", async ({ most }) => {
    const at = "2024-05-01T10:00:00.000Z";
    const rows = (writer: { insert(table: string, row: RowValues & { uid: string }): void }) => {
      for (let k = 0; k < 7; k++) {
        writer.insert("loyalty_transactions", { uid: `l${k}`, tenant_id: SHOP, customer_uid: "c", invoice_uid: "i", points_delta: k, reason: "earn", staff_uid: null, created_at: at });
        if (k % 2 === 0) writer.insert("invoice_payments", { uid: `p${k}`, tenant_id: SHOP, invoice_uid: "i", method: "cash", amount: k * 1.5, ref_number: null, created_at: at, updated_at: at, deleted_at: null });
      }
    };
    const db = await shop();
    const posted = new PostedRows(counter(), at, most);
    rows(posted);
    await db.transaction(async (tx) => {
      for (const { sql, params } of posted.statements()) await tx.run(sql, params);
    });
    const written = await stored(db);
    const expected = await shop();
    const writes = new WriteList(counter(), at);
    rows(writes);
    await expected.transaction((tx) => writes.send(tx));
    expect(written).toEqual(await stored(expected));
    expect(posted.outboxUids).toEqual(writes.outboxUids);
  });

  it("refuses rows of one table that differ in their columns", () => {
    const rows = new PostedRows(counter(), POSTED_AT);
    rows.insert("invoice_payments", { uid: "a", tenant_id: SHOP, amount: 1 });
    rows.insert("invoice_payments", { uid: "b", amount: 1, tenant_id: SHOP });
    expect(() => rows.statements()).toThrow("rows of invoice_payments written together must have the same columns in the same order (row b)");
  });
});
