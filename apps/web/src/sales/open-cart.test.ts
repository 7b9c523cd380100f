import { describe, expect, it } from "vitest";
import { emptyCart } from "./cart";
import { createLineIds } from "./line-ids";
import { addProduct, setLineDiscount } from "./line-operations";
import { money } from "../common/money";
import { decodeOpenCart, encodeOpenCart } from "./open-cart";

const sar = (amount: number) => money(amount, "SAR");
const unit = {
  uid: "u1",
  unitName: "piece",
  conversionFactor: 1,
  priceRetail: sar(500),
  priceWholesale: null,
  priceHalfWholesale: null,
  priceCost: null,
  isBaseUnit: true,
  isDefault: true,
};

const ids = createLineIds();

function savedCart() {
  let cart = addProduct(emptyCart("SAR"), {
    product: { uid: "tea", nameAr: "شاي", nameEn: null, categoryUid: null, baseCost: sar(100) },
    units: [unit],
    language: "ar",
    qty: 2,
  }, ids).cart;
  cart = setLineDiscount(cart, cart.lines[0]!.id, { kind: "percent", basisPoints: 500 }, { staffUid: null, allowed: true }).cart;
  return { ...cart, customer: { uid: "c1", name: "سارة", phone: null, creditLimit: 0, balance: 0 } };
}

describe("the open cart", () => {
  it("comes back as it was, with new line ids", () => {
    const cart = savedCart();
    const text = encodeOpenCart(cart, "2025-03-10T12:00:00.000Z")!;
    expect(JSON.parse(text)).toMatchObject({ version: 1, savedAt: "2025-03-10T12:00:00.000Z", customerName: "سارة" });
    const restored = decodeOpenCart(text, "SAR", ids)!;
    expect(restored.lines[0]!.id).not.toBe(cart.lines[0]!.id);
    expect(restored.selectedLineId).toBe(restored.lines[0]!.id);
    expect({ ...restored, lines: restored.lines.map(({ id: _, ...l }) => l), selectedLineId: null }).toEqual({
      ...cart,
      lines: cart.lines.map(({ id: _, ...l }) => l),
      selectedLineId: null,
    });
  });

  it("clears the key when the cart empties", () => {
    expect(encodeOpenCart(emptyCart("SAR"), "now")).toBeNull();
  });

  const good = () => JSON.parse(encodeOpenCart(savedCart(), "now")!);
  const withCart = (change: (cart: Record<string, unknown>) => void) => {
    const outer = good();
    const cart = JSON.parse(outer.cart);
    change(cart);
    return JSON.stringify({ ...outer, cart: JSON.stringify(cart) });
  };

  it.each([
    ["nothing saved", null],
    ["text that is not JSON", "{"],
    ["another version", JSON.stringify({ ...good(), version: 2 })],
    ["a cart that is not JSON", JSON.stringify({ ...good(), cart: "{" })],
    [
      "a fractional price",
      withCart((c) => ((c.lines as { unitPrice: { amount: number } }[])[0]!.unitPrice.amount = 1.5)),
    ],
    ["a negative quantity", withCart((c) => ((c.lines as { qty: number }[])[0]!.qty = -1))],
    [
      "a price past 2^53",
      withCart((c) => ((c.lines as { unitPrice: { amount: number } }[])[0]!.unitPrice.amount = 2 ** 53)),
    ],
    ["an unknown discount", withCart((c) => (c.invoiceDiscount = { kind: "free" }))],
    [
      "a unit of more base units than a line can count",
      withCart((c) => ((c.lines as { units: { conversionFactor: number }[] }[])[0]!.units[0]!.conversionFactor = 1e300)),
    ],
  ])("refuses %s", (_, text) => {
    expect(decodeOpenCart(text, "SAR", ids)).toBeNull();
  });

  it("refuses a cart of another currency than the shop's", () => {
    expect(decodeOpenCart(encodeOpenCart(savedCart(), "now"), "EGP", ids)).toBeNull();
  });
});
