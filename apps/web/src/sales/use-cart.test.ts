// @vitest-environment happy-dom
// The selling hook over a shop database through the real doors: scans, weighed labels, the guard moments
// and the open cart they write, and the hand-off of a finished cart.
import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { SqliteDriver } from "../local-db/sqlite-driver";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { emptyCart } from "./cart";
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
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  beforeEach(async () => {
    db = await shopDatabase(replicas);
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
    rendered = null;
    vi.restoreAllMocks();
  });
  const tillEvents = () => db.all(`SELECT "kind", "product_uid", "qty", "amount_minor" FROM "till_events"`);
  const savedCart = () => db.get<{ value: string }>(`SELECT "value" FROM "meta" WHERE "key" = ?`, [OPEN_CART_KEY]);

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
    const failing: SqliteDriver = {
      exec: (sql) => db.exec(sql),
      run: (sql, params) => db.run(sql, params),
      get: (sql, params) => db.get(sql, params),
      all: (sql, params) => (sql.includes(`FROM "discounts"`) ? Promise.reject(new Error("disk")) : db.all(sql, params)),
      transaction: (fn) => db.transaction(fn),
    };
    const cart = render({ db: failing });
    await waitFor(() => expect(cart.current.impaired).toEqual(new Set(["offers"])));
    await act(() => cart.current.handleScan(TEA));
    expect(cart.current.totals.totals.grandTotal).toEqual(sar(500));
  });
});
