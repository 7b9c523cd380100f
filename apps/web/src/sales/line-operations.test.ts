import { describe, expect, it } from "vitest";
import { emptyCart, type Cart } from "./cart";
import {
  addProduct,
  addQuickItem,
  adjustQty,
  clearCart,
  parseMultiplier,
  setInvoiceDiscount,
  setLineDiscount,
  setLinePrice,
  setLineQty,
  setLineUnit,
  setTier,
  type AddProductRequest,
  type CartChange,
} from "./line-operations";
import { createLineIds } from "./line-ids";
import { money, type Money } from "../common/money";
import type { ProductUnit } from "./units";

const sar = (amount: number) => money(amount, "SAR");

function unit(uid: string, factor: number, retail: number, extra: Partial<ProductUnit> = {}): ProductUnit {
  return {
    uid,
    unitName: uid,
    conversionFactor: factor,
    priceRetail: sar(retail),
    priceWholesale: null,
    priceHalfWholesale: null,
    priceCost: null,
    isBaseUnit: factor === 1,
    isDefault: false,
    ...extra,
  };
}

const piece = unit("piece", 1, 500, { priceWholesale: sar(400), priceHalfWholesale: sar(0) });
const box = unit("box", 12, 5400, { isDefault: true, priceCost: sar(3000) });
const rice: AddProductRequest = {
  product: { uid: "rice", nameAr: "أرز", nameEn: "Rice", categoryUid: "grains", baseCost: sar(300) },
  units: [piece, box],
  language: "ar",
};

const ids = createLineIds();
const add = (cart: Cart, request: AddProductRequest) => addProduct(cart, request, ids);
const quick = (cart: Cart, name: string, price: Money) => addQuickItem(cart, name, price, ids);
const typist = { staffUid: "staff-1", allowed: true };
const giver = { staffUid: "staff-1", allowed: true };

const then = (change: CartChange, step: (cart: Cart) => CartChange) => step(change.cart);
const start = () => emptyCart("SAR");

describe("adding products", () => {
  it("takes the default unit with its tier price and cost, in the interface language", () => {
    const { cart } = add(start(), { ...rice, language: "en" });
    expect(cart.lines[0]).toMatchObject({
      unitUid: "box",
      unitPrice: sar(5400),
      costPrice: sar(3000),
      productName: "Rice",
      qty: 1,
    });
    const arabic = add(start(), { ...rice, unitUid: "piece" }).cart.lines[0];
    expect(arabic).toMatchObject({ unitUid: "piece", costPrice: sar(300), productName: "أرز" });
  });

  it("merges a second scan of the same unit but never a weighed or labelled line", () => {
    const twice = then(add(start(), { ...rice, scanned: true }), (c) =>
      add(c, { ...rice, scanned: true }),
    );
    expect(twice.cart.lines.map((l) => l.qty)).toEqual([2]);
    expect(twice.cart.selectedLineId).toBe(twice.cart.lines[0]!.id);

    const weighed = then(add(start(), { ...rice, weighed: true, qty: 0.5 }), (c) =>
      add(c, { ...rice, weighed: true, qty: 0.25 }),
    );
    expect(weighed.cart.lines.map((l) => [l.unitUid, l.qty])).toEqual([
      ["piece", 0.5],
      ["piece", 0.25],
    ]);

    const labelled = then(add(start(), rice), (c) => add(c, { ...rice, unitPrice: sar(4999) }));
    expect(labelled.cart.lines.map((l) => l.priceOverridden)).toEqual([false, true]);
  });

  it("uses the pending multiplier once", () => {
    const withMultiplier = { ...start(), multiplier: parseMultiplier("3×") };
    const first = add(withMultiplier, rice);
    expect(first.cart.lines[0]!.qty).toBe(3);
    expect(first.cart.multiplier).toBeNull();
  });

  it("refuses a product without units", () => {
    const change = add(start(), { ...rice, units: [] });
    expect(change.notice).toEqual({ key: "scan.noPrice" });
    expect(change.cart.lines).toEqual([]);
  });

  it.each([
    ["3*", 3],
    ["999×", 999],
    [" 12* ", 12],
    ["0*", null],
    ["1000*", null],
    ["3", null],
    ["*3", null],
  ])("reads the multiplier %j as %s", (text, expected) => {
    expect(parseMultiplier(text)).toBe(expected);
  });
});

describe("quantities of a line", () => {
  const oneLine = () => add(start(), { ...rice, scanned: true }).cart;
  const idOf = (cart: Cart) => cart.lines[0]!.id;

  it.each([
    [2.0005, [2.001], 0],
    [10_001, [1], 0],
    [0, [], 1],
    [-3, [], 1],
    [NaN, [], 1],
    [0.0004, [], 1],
  ])("set to %s leaves %j and %s guard moments", (value, qtys, guards) => {
    const cart = oneLine();
    const change = setLineQty(cart, idOf(cart), value);
    expect(change.cart.lines.map((l) => l.qty)).toEqual(qtys);
    expect(change.guards).toHaveLength(guards);
  });

  it("reports the net of a scanned line that is stepped away", () => {
    const cart = oneLine();
    const discounted = setLineDiscount(cart, idOf(cart), { kind: "percent", basisPoints: 1000 }, giver).cart;
    const change = adjustQty(discounted, idOf(discounted), -1);
    expect(change.cart.lines).toEqual([]);
    expect(change.guards).toEqual([{ kind: "cart_line_removed", productUid: "rice", qty: 1, amount: sar(4860) }]);
  });

  it("steps weighed lines by a tenth without float drift", () => {
    let cart = add(start(), { ...rice, weighed: true, qty: 0.2 }).cart;
    cart = adjustQty(cart, idOf(cart), 1).cart;
    expect(cart.lines[0]!.qty).toBe(0.3);
  });
});

describe("prices of a line", () => {
  const base = () => add(start(), { ...rice, unitUid: "piece" }).cart;

  it("keeps a typed price with its typist, and drops it again at the tier price", () => {
    const cart = base();
    const id = cart.lines[0]!.id;
    const typed = setLinePrice(cart, id, sar(450), typist).cart.lines[0];
    expect(typed).toMatchObject({
      unitPrice: sar(450),
      priceOverridden: true,
      priceTypedByHand: true,
      priceTypedByStaffUid: "staff-1",
    });
    const back = setLinePrice(setLinePrice(cart, id, sar(450), typist).cart, id, sar(500), typist).cart.lines[0];
    expect(back).toMatchObject({ priceOverridden: false, priceTypedByHand: false, priceTypedByStaffUid: null });
  });

  it.each([
    ["a typed price", (cart: Cart) => setLinePrice(cart, cart.lines[0]!.id, sar(-1), typist), "rice", -1],
    ["a quick item", (cart: Cart) => quick(cart, "bag", sar(-50)), null, -50],
  ])("refuses %s below zero with a guard moment", (_, step, productUid, attempted) => {
    const cart = base();
    const change = step(cart);
    expect(change.cart).toBe(cart);
    expect(change.guards).toEqual([{ kind: "price_override_refused", productUid, amount: sar(attempted) }]);
  });

  it("reprices lines on a tier change, except those with a price of their own; falls back to retail", () => {
    let cart = base();
    cart = add(cart, { ...rice, unitUid: "piece", unitPrice: sar(1) }).cart;
    const wholesale = setTier(cart, "wholesale").cart;
    expect(wholesale.lines.map((l) => l.unitPrice.amount)).toEqual([400, 1]);
    expect(setTier(cart, "half_wholesale").cart.lines[0]!.unitPrice.amount).toBe(500);
  });

  it("changing the unit drops a typed price", () => {
    let cart = base();
    const id = cart.lines[0]!.id;
    cart = setLinePrice(cart, id, sar(450), typist).cart;
    const boxed = setLineUnit(cart, id, "box").cart.lines[0];
    expect(boxed).toMatchObject({
      unitUid: "box",
      unitPrice: sar(5400),
      costPrice: sar(3000),
      priceTypedByHand: false,
    });
  });
});

describe("discounts and clearing", () => {
  it("records discounts worth something and the clearing of a cart with a total", () => {
    const cart = add(start(), { ...rice, unitUid: "piece", qty: 2 }).cart;
    const id = cart.lines[0]!.id;
    expect(setLineDiscount(cart, id, { kind: "fixed", amount: sar(30) }, giver).guards).toEqual([
      { kind: "discount_applied", productUid: "rice", qty: 2, amount: sar(30) },
    ]);
    expect(setLineDiscount(cart, id, { kind: "percent", basisPoints: 0 }, giver).guards).toEqual([]);
    expect(setInvoiceDiscount(cart, { kind: "percent", basisPoints: 5000 }, giver).guards).toEqual([
      { kind: "discount_applied", amount: sar(500) },
    ]);
    expect(clearCart(cart, sar(1000)).guards).toEqual([{ kind: "cart_cleared", amount: sar(1000) }]);
    expect(clearCart(cart, sar(0)).guards).toEqual([]);
    expect(clearCart(cart, sar(1000)).cart.lines).toEqual([]);
  });

  it("refuses a misused discount before it reaches the cart", () => {
    const cart = add(start(), rice).cart;
    expect(() => setLineDiscount(cart, cart.lines[0]!.id, { kind: "fixed", amount: sar(-5) }, giver)).toThrow(
      "fixed discount must be >= 0, got -5",
    );
  });
});

describe("rights at the line", () => {
  const cashier = { staffUid: "cashier", allowed: false };
  const cart = () => add(start(), { ...rice, unitUid: "piece", qty: 2 }).cart;

  it("refuses a typed price without the right: nothing changes and the attempt is a guard moment", () => {
    const before = cart();
    const change = setLinePrice(before, before.lines[0]!.id, sar(1), cashier);
    expect(change.cart).toBe(before);
    expect(change.notice).toEqual({ key: "rights.denied", values: { right: "overridePrice" } });
    expect(change.guards).toEqual([{ kind: "price_override_refused", productUid: "rice", amount: sar(1) }]);
  });

  it.each([
    ["a line discount", (c: Cart) => setLineDiscount(c, c.lines[0]!.id, { kind: "percent", basisPoints: 5000 }, cashier)],
    ["an invoice discount", (c: Cart) => setInvoiceDiscount(c, { kind: "fixed", amount: sar(100) }, cashier)],
  ])("refuses %s without the right, writing no guard moment", (_, step) => {
    const before = cart();
    const change = step(before);
    expect(change.cart).toBe(before);
    expect(change.guards).toEqual([]);
    expect(change.notice).toEqual({ key: "rights.denied", values: { right: "discount" } });
  });
});

describe("the quantity limit of a line", () => {
  const limit = { key: "qty.limit", values: { max: 10_000 } };

  it.each([
    // Scans merging past the limit made the saved cart unreadable, so it restored empty.
    ["a scan merging past it", (c: Cart) => add(c, { ...rice, unitUid: "piece", qty: 2 }), 9_999, limit],
    ["an option past it", (c: Cart) => add(c, { ...rice, unitUid: "box", qty: 10_001 }), 9_999, limit],
    ["a multiplier merging past it", (c: Cart) => add({ ...c, multiplier: 2 }, { ...rice, unitUid: "piece" }), 9_999, limit],
    ["a set quantity past it", (c: Cart) => setLineQty(c, c.lines[0]!.id, 10_001), 5, limit],
    ["a step past it", (c: Cart) => adjustQty(c, c.lines[0]!.id, 1), 10_000, limit],
    ["a negative option", (c: Cart) => add(c, { ...rice, unitUid: "box", qty: -2 }), 5, { key: "qty.invalid" }],
    ["a non-finite option", (c: Cart) => add(c, { ...rice, unitUid: "box", qty: Infinity }), 5, { key: "qty.invalid" }],
    ["an option rounding to zero", (c: Cart) => add(c, { ...rice, unitUid: "box", qty: 0.0004 }), 5, { key: "qty.invalid" }],
  ])("refuses %s with its notice", (_, step, held, notice) => {
    const before = add(start(), { ...rice, unitUid: "piece", qty: held }).cart;
    const change = step(before);
    expect(change.cart.lines).toBe(before.lines);
    expect(change.notice).toEqual(notice);
  });

  it("takes a merge that reaches the limit exactly", () => {
    const before = add(start(), { ...rice, unitUid: "piece", qty: 9_999 }).cart;
    expect(add(before, { ...rice, unitUid: "piece" }).cart.lines.map((l) => l.qty)).toEqual([10_000]);
  });
});
