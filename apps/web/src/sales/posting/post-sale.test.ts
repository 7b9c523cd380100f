import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { createShopRepository } from "../../local-db/repository/shop-repository";
import type { StatementDriver } from "../../local-db/statement-driver";
import { expectEventsCarryRows, snapshot } from "../../local-db/testing/sale-fixture";
import { freshShopDatabase, insertRows } from "../../local-db/testing/shop-fixture";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { emptyCart, type Cart } from "../cart";
import { NO_DISCOUNT } from "../discount";
import { createLineIds } from "../line-ids";
import { addProduct, addQuickItem } from "../line-operations";
import { money } from "../../common/money";
import { planPromotions } from "../promotions";
import type { TaxRule } from "../totals";
import { OPEN_CART_KEY } from "../open-cart-store";
import { createSellingController } from "../selling-controller";
import type { SaleHandoff, SalePayment } from "../selling-state";
import type { ShopSettings } from "../shop-settings";
import { createPostSale, type PostingScope } from "./post-sale";

const SHOP = "shop-1";
const SAR = (amount: number) => money(amount, "SAR");
const INCLUSIVE: TaxRule = { ratePercent: 15, inclusive: true };
const SAUDI: ShopSettings = {
  country: "SA",
  currency: "SAR",
  tax: INCLUSIVE,
  loyalty: { enabled: false, minorUnitsPerPoint: 100, pointValue: 1, minRedeemPoints: 0 },
};
const NOW = new Date("2024-05-01T10:00:00.000Z");
const ids = createLineIds();

describe.skipIf(!(await replicaDoorsReady()))("posting a paid cart through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  async function shop(): Promise<StatementDriver> {
    const db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "products", [{ uid: "milk", name_ar: "حليب" }]);
    await insertRows(db, SHOP, "product_units", [{ uid: "m1", product_uid: "milk", unit_name: "علبة" }]);
    await insertRows(db, SHOP, "product_batches", [{ uid: "old", product_uid: "milk", batch_number: "old", expiry_date: "2024-04-01", received_at: "2024-03-01" }]);
    await insertRows(db, SHOP, "stock_movements", [{ uid: "in", product_uid: "milk", qty_delta: 5, reason: "receive", batch_uid: "old" }]);
    await insertRows(db, SHOP, "quotations", [{ uid: "q1", quotation_number: "Q-1", currency: "SAR", valid_until: "2024-06-01" }]);
    await insertRows(db, SHOP, "gift_cards", [{ uid: "g1", code_hash: "h", last4: "1234", issued_amount: 1000, currency: "SAR" }]);
    await insertRows(db, SHOP, "stored_value_ledger", [{ uid: "l1", holder_kind: "gift_card", holder_uid: "g1", amount_delta: 1000, currency: "SAR", reason: "issue" }]);
    return db;
  }

  const milkUnit = { uid: "m1", unitName: "علبة", conversionFactor: 1, priceRetail: SAR(1150), priceWholesale: null, priceHalfWholesale: null, priceCost: SAR(500), isBaseUnit: true, isDefault: true };
  function paid(cart: Cart, payment: SalePayment, allowExpired = false): SaleHandoff {
    const plan = planPromotions({ currency: "SAR", lines: cart.lines, rules: [], now: NOW, tax: INCLUSIVE, manualInvoiceDiscount: NO_DISCOUNT, coupon: null, loyalty: null });
    return {
      ...payment,
      saleUid: "01JSALE00000000000000000000",
      cart,
      plan,
      settings: SAUDI,
      lineApprovers: cart.lines.map(() => null),
      staffUid: "staff-1",
      allowExpired,
    };
  }
  const posted = async (outcome: Promise<Awaited<ReturnType<ReturnType<typeof createPostSale>>>>) => {
    const settled = await outcome;
    if (settled.status !== "posted") throw new Error(`refused: ${settled.notice.key}`);
    return settled.sale;
  };
  const milkCart = (qty: number) =>
    addProduct(emptyCart("SAR"), { product: { uid: "milk", nameAr: "حليب", nameEn: null, categoryUid: null, baseCost: SAR(500) }, units: [milkUnit], language: "ar", qty }, ids).cart;
  const cash = (amount: number): SalePayment => ({ tenders: [{ method: "cash", amount: SAR(amount) }], donation: null });
  const scope = (db: StatementDriver, more: Partial<PostingScope> = {}): PostingScope => ({
    db,
    repository: createShopRepository(db, { tenantId: SHOP, deviceId: "dev-ab12" }),
    shiftUid: () => "shift-1",
    donationPartner: () => ({ partnerName: "جمعية", partnerId: "charity-1" }),
    now: () => NOW,
    ...more,
  });

  it("posts an inclusive sale without header tax, gives change, names what came from expired stock, links the quotation", async () => {
    const db = await shop();
    const before = await snapshot(db);
    const record = await posted(createPostSale(scope(db))(paid(milkCart(2.5), { ...cash(5000), links: { quotationUid: "q1" } }, true)));
    expect(record.receipt).toMatchObject({ invoiceNumber: "AB12-240501-0001", total: 2875, tax: 0 });
    expect(record.changeDue).toEqual(SAR(2125));
    expect(record.notices).toEqual([{ key: "stock.expiredSold", values: { name: "حليب", qty: "2.500" } }]);
    expect(await db.get(`SELECT "converted_invoice_uid" FROM "quotations"`)).toEqual({ converted_invoice_uid: record.receipt.invoiceUid });
    const update = await db.get<{ payload: string }>(`SELECT "payload" FROM "outbox" WHERE "action" = 'update'`);
    expect(JSON.parse(update!.payload)).toMatchObject({ uid: "q1", quotation_number: "Q-1", converted_invoice_uid: record.receipt.invoiceUid });
    expect(await db.get(`SELECT "staff_uid", "shift_uid", "tax_amount" FROM "invoices"`)).toEqual({ staff_uid: "staff-1", shift_uid: "shift-1", tax_amount: 0 });
    await expectEventsCarryRows(db, before);
  });

  it("lets the sale stand when a link fails, with a notice for each", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const db = await shop();
    const record = await posted(
      createPostSale(scope(db))(
        paid(milkCart(1), { ...cash(1150), links: { appointmentUid: "nobody", tableOrder: { orderUid: "t1", label: "T4" } } }),
      ),
    );
    expect(record.notices.map((n) => n.key)).toEqual(["errors.tableSettleFailed", "errors.appointmentLinkFailed"]);
    expect(await db.get(`SELECT "notes", "table_order_uid" FROM "invoices"`)).toEqual({ notes: "T4", table_order_uid: "t1" });
    vi.restoreAllMocks();
  });

  it("redeems store credit named by the tender's reference", async () => {
    const db = await shop();
    const cart = addQuickItem(emptyCart("SAR"), "gift", SAR(800), ids).cart;
    const record = await posted(
      createPostSale(scope(db))(
        paid(cart, { tenders: [{ method: "store_credit", amount: SAR(800), refNumber: "sv:gift_card:g1:1234" }], donation: null }),
      ),
    );
    expect(record.receipt.storedValue).toEqual([expect.objectContaining({ holderUid: "g1", amount: 800, balanceAfter: 200 })]);
  });

  const giftCart = () => addQuickItem(emptyCart("SAR"), "gift", SAR(1000), ids).cart;
  it.each([
    { label: "too little paid", payment: cash(999), key: "payment.errors.insufficientPayment" },
    {
      label: "more store credit than the card holds",
      payment: { tenders: [{ method: "store_credit" as const, amount: SAR(1000), refNumber: "sv:gift_card:g1:1234" }], donation: null },
      key: "payment.errors.storedValueExceedsBalance",
      card: -1,
    },
    {
      label: "a donation beside an amount on account",
      payment: {
        tenders: [{ method: "deferred" as const, amount: SAR(1100) }],
        donation: SAR(100),
      },
      key: "errors.settlementFailed",
      customer: true,
    },
    {
      label: "an online tender whose order is not paid",
      payment: { tenders: [{ method: "online" as const, amount: SAR(1000) }], donation: null, links: { onlineOrder: { orderUid: "o1", paid: false } } },
      key: "errors.settlementFailed",
    },
  ])("refuses $label before writing anything", async ({ payment, key, card, customer }) => {
    const db = await shop();
    if (card) await db.run(`UPDATE "stored_value_ledger" SET "amount_delta" = 999`);
    const before = await snapshot(db);
    const cart = customer ? { ...giftCart(), customer: { uid: "c", name: "c", phone: null, creditLimit: 5000, balance: 0 } } : giftCart();
    expect(await createPostSale(scope(db))(paid(cart, payment))).toEqual({ status: "refused", notice: { key } });
    expect(await snapshot(db)).toEqual(before);
  });

  it.each([
    { label: "a failing statement", key: "errors.saveFailed", blocked: false },
    { label: "a card blocked since the tenders were settled", key: "errors.storedValueRefused", blocked: true },
  ])("shows $label as $key and writes nothing", async ({ key, blocked }) => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const db = await shop();
    if (blocked) await db.run(`UPDATE "gift_cards" SET "status" = 'blocked'`);
    const before = await snapshot(db);
    replicas.intercept = ({ args }) =>
      !blocked && String(args?.sql).startsWith('INSERT OR FAIL INTO "invoice_payments"') ? { code: "SQLITE_FULL", message: "disk full" } : undefined;
    const post = createPostSale(scope(db));
    const payment = { tenders: [{ method: "store_credit" as const, amount: SAR(1000), refNumber: "sv:gift_card:g1:1234" }], donation: null };
    expect(await post(paid(giftCart(), payment))).toEqual({ status: "refused", notice: { key } });
    replicas.intercept = undefined;
    expect(await snapshot(db)).toEqual(before);
    vi.restoreAllMocks();
  });

  it("is the selling session's posting step: a failed posting keeps the cart, then it sells and its saved cart goes with it", async () => {
    const db = await shop();
    const post = createPostSale(scope(db));
    const till = createSellingController({
      db,
      tenantId: SHOP,
      branchUid: SHOP,
      deviceUid: "dev-ab12",
      settings: SAUDI,
      stock: createShopRepository(db, { tenantId: SHOP, deviceId: "dev-ab12" }),
      language: "ar",
      staff: { uid: "staff-1", role: "cashier" },
      attested: () => true,
      postSale: post,
      heldOrdersSignal: { announce: () => undefined, subscribe: () => () => undefined },
      now: () => NOW,
    });
    await till.start();
    till.addQuickItem("شاي", SAR(470));
    await till.writesDone();
    expect(await db.get(`SELECT 1 AS "saved" FROM "meta" WHERE "key" = ?`, [OPEN_CART_KEY])).toEqual({ saved: 1 });
    const payment = { tenders: [{ method: "cash" as const, amount: SAR(1000) }], donation: SAR(30) };
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    replicas.intercept = ({ args }) =>
      String(args?.sql).startsWith('INSERT OR FAIL INTO "vouchers"') ? { code: "SQLITE_IOERR", message: "injected" } : undefined;
    expect(await till.completeSale(payment)).toEqual({ status: "refused", notice: { key: "errors.saveFailed" } });
    replicas.intercept = undefined;
    vi.restoreAllMocks();
    expect(till.getState().cart.lines).toHaveLength(1);
    expect(await db.get(`SELECT COUNT(*) AS "n" FROM "invoices"`)).toEqual({ n: 0 });
    const outcome = await till.completeSale(payment);
    expect(outcome.status).toBe("posted");
    expect(till.getState().cart.lines).toEqual([]);
    expect(till.getState().lastSale?.changeDue).toEqual(SAR(500));
    await till.writesDone();
    expect(await db.get(`SELECT 1 AS "saved" FROM "meta" WHERE "key" = ?`, [OPEN_CART_KEY])).toBeUndefined();
    expect(await db.all(`SELECT "party_name", "party_uid", "amount" FROM "vouchers"`)).toEqual([{ party_name: "جمعية", party_uid: "charity-1", amount: 30 }]);
    till.dispose();
  });
});
