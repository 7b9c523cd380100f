import { describe, expect, it } from "vitest";
import { emptyCart } from "./cart";
import { createLineIds } from "./line-ids";
import { addProduct } from "./line-operations";
import { money } from "../common/money";
import { stockShortfalls } from "./stock-warnings";
import type { ProductUnit } from "./units";

const sar = (amount: number) => money(amount, "SAR");
const unit = (uid: string, conversionFactor: number): ProductUnit => ({
  uid,
  unitName: uid,
  conversionFactor,
  priceRetail: sar(100),
  priceWholesale: null,
  priceHalfWholesale: null,
  priceCost: null,
  isBaseUnit: conversionFactor === 1,
  isDefault: false,
});
const ids = createLineIds();
const product = (uid: string) => ({ uid, nameAr: uid, nameEn: null, categoryUid: null, baseCost: sar(0) });

describe("stock shortfalls", () => {
  it("adds a product's lines in base units and warns only above what is on hand", () => {
    const units = [unit("piece", 1), unit("box", 12)];
    let cart = emptyCart("SAR");
    cart = addProduct(cart, { product: product("milk"), units, unitUid: "box", language: "ar" }, ids).cart;
    cart = addProduct(cart, {
      product: product("milk"),
      units,
      unitUid: "piece",
      language: "ar",
      qty: 0.5,
      weighed: true,
    }, ids).cart;
    cart = addProduct(cart, { product: product("bread"), units, unitUid: "piece", language: "ar", qty: 3 }, ids).cart;
    cart = addProduct(cart, { product: product("eggs"), units, unitUid: "piece", language: "ar", qty: 99 }, ids).cart;

    const onHand = new Map([
      ["milk", 12.4],
      ["bread", 3],
    ]);
    expect(stockShortfalls(cart.lines, onHand)).toEqual([
      { productUid: "milk", productName: "milk", onHand: 12.4, requested: 12.5 },
    ]);
  });
});
