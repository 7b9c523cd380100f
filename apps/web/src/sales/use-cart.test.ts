// @vitest-environment happy-dom
// The selling hook over a shop database through the real doors: scans, weighed labels, the guard moments
// and the open cart they write, the hand-off of a finished cart, stock warnings and held carts.
import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { createShopRepository } from "../local-db/repository/shop-repository";
import type { SqliteDriver } from "../local-db/sqlite-driver";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { emptyCart } from "./cart";
import { HELD_ORDERS_KEY } from "./held-orders";
import { HELD_ORDERS_CHANGED } from "./held-orders-signal";
import { addQuickItem } from "./line-operations";
import { money } from "./money";
import { OPEN_CART_KEY, saveOpenCart } from "./open-cart-store";
import { eanCheckDigit } from "./scale-label";
import type { ShopSettings } from "./shop-settings";
import { AT, insert, SHOP, shopDatabase } from "./testing/shop-database";
import { useCart, type SellingScope } from "./use-cart";

const ready = await replicaDoorsReady();

const SAUDI: ShopSettings = {
  country: "SA",
  currency: "SAR",
  tax: { ratePercent: 15, inclusive: true },
  loyalty: { enabled: false, minorUnitsPerPoint: 100, pointValue: 1, minRedeemPoints: 0 },
};
const sar = (amount: number) => money(amount, "SAR");
const TEA = "6281000000011";
/** A weight label of 1.250 kg for item 00123. */
const CHEESE_LABEL = "200012301250" + eanCheckDigit("200012301250");

describe.skipIf(!ready)("the selling hook", () => {
  let replicas: ReplicaDoors;
  let db: SqliteDriver;
  let uids = 0;
  // Reads still running when a test ends would land in the next test's database: each test waits for them.
  const inFlight = new Set<Promise<unknown>>();
  const track = <T>(call: Promise<T>): Promise<T> => {
    inFlight.add(call);
    call.then(
      () => inFlight.delete(call),
      () => inFlight.delete(call),
    );
    return call;
  };
  const tracked = (inner: SqliteDriver): SqliteDriver => ({
    exec: (sql) => track(inner.exec(sql)),
    run: (sql, params) => track(inner.run(sql, params)),
    get: (sql, params) => track(inner.get(sql, params)),
    all: (sql, params) => track(inner.all(sql, params)),
    transaction: (fn) => track(inner.transaction(fn)),
  });
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  beforeEach(async () => {
    db = tracked(await shopDatabase(replicas));
    await insert(db, "products", [
      { uid: "tea", name_ar: "شاي", barcode: TEA, cost_price: 300 },
      { uid: "cheese", name_ar: "جبن", plu: "123" },
    ]);
    await insert(db, "product_units", [
      { uid: "tea-piece", product_uid: "tea", unit_name: "حبة", price_retail: 500, is_base_unit: 1 },
      { uid: "cheese-kg", product_uid: "cheese", unit_name: "كغ", price_retail: 4000, is_base_unit: 1 },
    ]);
    await insert(db, "discounts", [
      { uid: "r1", name_ar: "عرض الشاي", type: "fixed", value: 50, applies_to: "product", target_uid: "tea" },
    ]);
  });

  const scope = (changes: Partial<SellingScope<string, string>> = {}): SellingScope<string, string> => ({
    db,
    tenantId: SHOP,
    branchUid: "branch",
    deviceUid: "device",
    settings: SAUDI,
    stock: createShopRepository(db, { tenantId: SHOP, deviceId: "device" }),
    language: "ar",
    session: { staffUid: "cashier", mayChangeProducts: false },
    attested: () => true,
    postSale: async () => "posted-sale",
    now: () => new Date(AT),
    newUid: () => `uid-${String(++uids).padStart(6, "0")}`,
    ...changes,
  });
  let rendered: { current: ReturnType<typeof useCart<string, string>> } | null = null;
  const render = (changes: Partial<SellingScope<string, string>> = {}) => {
    const settings = scope(changes);
    rendered = renderHook(() => useCart(settings)).result;
    return rendered;
  };
  // The next test opens another file: this one's writes must land first.
  afterEach(async () => {
    await rendered?.current.writesDone();
    cleanup();
    await rendered?.current.writesDone();
    // A read may ask its next statement only once its last one is answered.
    do {
      await Promise.allSettled([...inFlight]);
      await new Promise((settled) => setTimeout(settled));
    } while (inFlight.size > 0);
    rendered = null;
    vi.restoreAllMocks();
  });
  const tillEvents = () => db.all(`SELECT "kind", "product_uid", "qty", "amount_minor" FROM "till_events"`);
  const metaValue = (key: string) => db.get<{ value: string }>(`SELECT "value" FROM "meta" WHERE "key" = ?`, [key]);
  const savedCart = () => metaValue(OPEN_CART_KEY);
  /** A driver over the shop database whose statements matching the test fail. */
  const failingWhere = (fails: (sql: string) => boolean): SqliteDriver => {
    const refuse = (sql: string) => (fails(sql) ? Promise.reject(new Error("disk")) : null);
    return {
      exec: (sql) => refuse(sql) ?? db.exec(sql),
      run: (sql, params) => refuse(sql) ?? db.run(sql, params),
      get: (sql, params) => refuse(sql) ?? db.get(sql, params),
      all: (sql, params) => refuse(sql) ?? db.all(sql, params),
      transaction: (fn) => refuse("BEGIN IMMEDIATE") ?? db.transaction(fn),
    };
  };

  it("merges two scans of one product, prices its offer, and keeps the cart in meta", async () => {
    const cart = render();
    await act(() => cart.current.handleScan(TEA));
    await act(() => cart.current.handleScan(TEA));
    await waitFor(() => expect(cart.current.totals.totals.grandTotal).toEqual(sar(950)));
    expect(cart.current.lines.map((l) => [l.productUid, l.qty, l.addedByScan])).toEqual([["tea", 2, true]]);
    await waitFor(async () => expect(JSON.parse((await savedCart())!.value).cart).toContain('"qty":2'));
  });

  it("writes the removal of a scanned line as a guard moment and clears the saved cart", async () => {
    const cart = render();
    await act(() => cart.current.handleScan(TEA));
    await waitFor(async () => expect(await savedCart()).toBeDefined());
    act(() => cart.current.setLineQty(cart.current.lines[0]!.id, 0));
    await waitFor(async () =>
      expect(await tillEvents()).toEqual([{ kind: "cart_line_removed", product_uid: "tea", qty: 1, amount_minor: 500 }]),
    );
    expect(await db.all(`SELECT "table_name", "action" FROM "outbox"`)).toEqual([
      { table_name: "till_events", action: "insert" },
    ]);
    await waitFor(async () => expect(await savedCart()).toBeUndefined());
  });

  it("sells weighed labels as separate lines and takes a typed multiplier for the next product", async () => {
    const cart = render();
    await act(() => cart.current.handleScan(CHEESE_LABEL));
    await act(() => cart.current.handleScan(CHEESE_LABEL));
    await act(() => cart.current.handleScan("3*"));
    expect(cart.current.multiplier).toBe(3);
    await act(() => cart.current.handleScan(TEA));
    expect(cart.current.lines.map((l) => [l.productUid, l.qty, l.weighed])).toEqual([
      ["cheese", 1.25, true],
      ["cheese", 1.25, true],
      ["tea", 3, false],
    ]);
    expect(cart.current.multiplier).toBeNull();
  });

  it.each([
    ["an unknown code", "9990001112223", "scan.notFound"],
    ["a label with a wrong check digit", CHEESE_LABEL.slice(0, 12) + "0", "scan.badLabel"],
  ])("reports %s", async (_, code, key) => {
    const cart = render();
    await act(() => cart.current.handleScan(code));
    expect(cart.current.notice?.key).toBe(key);
    expect(cart.current.lines).toEqual([]);
  });

  it("restores the cart left open by the last run", async () => {
    await saveOpenCart(db, addQuickItem(emptyCart("SAR"), "خدمة", sar(700)).cart, AT);
    const cart = render();
    await waitFor(() => expect(cart.current.lines.map((l) => l.productName)).toEqual(["خدمة"]));
    expect(cart.current.notice?.key).toBe("cart.restored");
  });

  it("refuses a negative typed price with its guard moment", async () => {
    const cart = render();
    await act(() => cart.current.handleScan(TEA));
    act(() => cart.current.setLinePrice(cart.current.lines[0]!.id, sar(-1)));
    expect(cart.current.notice?.key).toBe("price.refused");
    await waitFor(async () =>
      expect(await tillEvents()).toEqual([{ kind: "price_override_refused", product_uid: "tea", qty: null, amount_minor: -1 }]),
    );
  });

  it("holds a typed price until its typist is attested, then hands the sale over and starts a new one", async () => {
    const attested = vi.fn(() => false);
    const postSale = vi.fn(async () => "sale-1");
    const cart = render({ attested, postSale });
    await act(() => cart.current.handleScan(TEA));
    act(() => cart.current.setLinePrice(cart.current.lines[0]!.id, sar(450)));
    expect(await act(() => cart.current.completeSale("cash"))).toEqual({ status: "waiting", reason: "offline_sign_in" });
    expect(postSale).not.toHaveBeenCalled();

    attested.mockReturnValue(true);
    const saleUid = cart.current.saleUid;
    expect(await act(() => cart.current.completeSale("cash"))).toEqual({ status: "posted", sale: "sale-1" });
    expect(postSale).toHaveBeenCalledWith(
      expect.objectContaining({ saleUid, lineApprovers: ["cashier"], payment: "cash" }),
    );
    expect(cart.current.lines).toEqual([]);
    expect(cart.current.lastSale).toBe("sale-1");
    expect(cart.current.saleUid).not.toBe(saleUid);
    await waitFor(async () => expect(await savedCart()).toBeUndefined());
    expect(await tillEvents()).toEqual([]);
  });

  it("sells on without offers that cannot be read", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const cart = render({ db: failingWhere((sql) => sql.includes(`FROM "discounts"`)) });
    await waitFor(() => expect(cart.current.impaired).toEqual(new Set(["offers"])));
    await act(() => cart.current.handleScan(TEA));
    expect(cart.current.totals.totals.grandTotal).toEqual(sar(500));
  });

  describe("stock", () => {
    beforeEach(async () => {
      await insert(db, "product_batches", [
        { uid: "old", product_uid: "cheese", batch_number: "B-1", expiry_date: "2024-04-30" },
        { uid: "fresh", product_uid: "cheese", batch_number: "B-2", expiry_date: "2024-06-01" },
      ]);
      await insert(db, "stock_movements", [
        { uid: "m1", product_uid: "tea", qty_delta: 1 },
        { uid: "m2", product_uid: "cheese", qty_delta: 0.5, batch_uid: "old" },
        { uid: "m3", product_uid: "cheese", qty_delta: 4, batch_uid: "fresh" },
      ]);
    });

    it("warns of a shortfall and of expired batches until the manager allows them for this sale", async () => {
      const postSale = vi.fn(async () => "sale-1");
      const cart = render({ postSale });
      await act(() => cart.current.handleScan(TEA));
      await act(() => cart.current.handleScan(TEA));
      await act(() => cart.current.handleScan(CHEESE_LABEL));
      await waitFor(() =>
        expect(cart.current.stockNotices).toEqual([
          { key: "stock.oversell", values: { name: "شاي", onHand: 1, requested: 2 } },
          { key: "stock.expiredNeedsManager", values: { name: "جبن", qty: 0.5 } },
        ]),
      );
      expect(cart.current.expiredWarnings.map((w) => w.batches.map((b) => b.batchNumber))).toEqual([["B-1"]]);

      act(() => cart.current.setAllowExpired(true));
      expect(cart.current.stockNotices.map((n) => n.key)).toEqual(["stock.oversell"]);
      await act(() => cart.current.completeSale("cash"));
      expect(postSale).toHaveBeenCalledWith(expect.objectContaining({ allowExpired: true }));
      // The leave was for that sale only.
      expect(cart.current.allowExpired).toBe(false);
    });

    it.each([
      ["on-hand stock", "getStockOnHandMany", "stock", ["stock.expiredNeedsManager"]],
      ["expired batches", "getExpiredStockMany", "expiredStock", ["stock.oversell"]],
    ] as const)("sells on without %s that cannot be read", async (_, read, part, notices) => {
      vi.spyOn(console, "warn").mockImplementation(() => undefined);
      const repository = createShopRepository(db, { tenantId: SHOP, deviceId: "device" });
      const stock = { ...repository, [read]: () => Promise.reject(new Error("disk")) };
      const cart = render({ stock });
      await act(() => cart.current.handleScan(TEA));
      await act(() => cart.current.handleScan(TEA));
      await act(() => cart.current.handleScan(CHEESE_LABEL));
      await waitFor(() => expect(cart.current.impaired).toEqual(new Set([part])));
      await waitFor(() => expect(cart.current.stockNotices.map((n) => n.key)).toEqual(notices));
      expect(cart.current.lines).toHaveLength(2);
    });
  });

  describe("held carts", () => {
    const heldValue = async () => JSON.parse((await metaValue(HELD_ORDERS_KEY))?.value ?? "null");
    const holdInMeta = (orders: readonly unknown[]) =>
      db.run(`INSERT INTO "meta" ("key", "value") VALUES (?, ?)`, [HELD_ORDERS_KEY, JSON.stringify({ orders })]);
    // Written by another screen in a shape this till does not read: it must survive every change.
    const foreign = { id: "table-7", tableLink: { orderUid: "o7" } };

    it("puts the cart aside, lists it in every window, and lets only one window take it back", async () => {
      await holdInMeta([foreign]);
      const announced = vi.fn();
      window.addEventListener(HELD_ORDERS_CHANGED, announced);
      const till = render();
      await act(() => till.current.handleScan(TEA));
      act(() => till.current.selectCustomer({ uid: "c1", name: "سارة", phone: null, creditLimit: 0, balance: 0 }));
      await waitFor(async () => expect(await savedCart()).toBeDefined());

      expect(await act(() => till.current.holdCart())).toBe("held");
      expect(till.current.lines).toEqual([]);
      await till.current.writesDone();
      expect(announced).toHaveBeenCalledTimes(1);
      expect((await heldValue()).orders).toEqual([
        foreign,
        expect.objectContaining({ customerName: "سارة", total: 450, heldAt: AT }),
      ]);
      expect(await savedCart()).toBeUndefined();

      const other = renderHook(() => useCart(scope())).result;
      await waitFor(() => expect(other.current.heldOrders.map((o) => o.customerName)).toEqual(["سارة"]));
      const { id } = other.current.heldOrders[0]!;

      expect(await act(() => other.current.resumeHeld(id))).toBe("resumed");
      expect(other.current.lines.map((l) => [l.productUid, l.qty])).toEqual([["tea", 1]]);
      expect(other.current.customer?.name).toBe("سارة");
      expect(await savedCart()).toBeDefined();
      await waitFor(() => expect(till.current.heldOrders).toEqual([]));
      expect((await heldValue()).orders).toEqual([foreign]);

      expect(await act(() => till.current.resumeHeld(id))).toBe("gone");
      expect(till.current.notice?.key).toBe("held.gone");
      expect(await act(() => other.current.resumeHeld(id))).toBe("busy");
      window.removeEventListener(HELD_ORDERS_CHANGED, announced);
    });

    it("reads the list again when another window announces a change, and drops a held cart", async () => {
      const till = render();
      const channel = new BroadcastChannel(HELD_ORDERS_CHANGED);
      const entry = {
        id: "h1",
        heldAt: AT,
        customerName: null,
        total: 700,
        cart: JSON.stringify(addQuickItem(emptyCart("SAR"), "خدمة", sar(700)).cart),
      };
      await holdInMeta([entry]);
      channel.postMessage({ from: "another-window" });
      await waitFor(() => expect(till.current.heldOrders.map((o) => [o.id, o.total])).toEqual([["h1", sar(700)]]));
      channel.close();

      expect(await act(() => till.current.dropHeld("h1"))).toBe(true);
      await waitFor(() => expect(till.current.heldOrders).toEqual([]));
      expect(await metaValue(HELD_ORDERS_KEY)).toBeUndefined();
    });

    it("gives the cart back when it cannot be put aside", async () => {
      vi.spyOn(console, "warn").mockImplementation(() => undefined);
      const cart = render({ db: failingWhere((sql) => sql === "BEGIN IMMEDIATE") });
      await act(() => cart.current.handleScan(TEA));
      expect(await act(() => cart.current.holdCart())).toBe("failed");
      expect(cart.current.lines.map((l) => l.productUid)).toEqual(["tea"]);
      expect(cart.current.notice?.key).toBe("errors.saveFailed");
      await waitFor(async () => expect(await savedCart()).toBeDefined());
    });
  });
});
