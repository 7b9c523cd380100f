// The cart's line operations as pure steps: each answers the next cart, the guard moments it caused and,
// when it refused, the notice to show.
import { roundQuantity } from "../common/quantity";
import { emptyCart, type Cart, type CartLine } from "./cart";
import { NO_DISCOUNT, discountAmount, type Discount } from "./discount";
import { assertSameCurrency, sumMoney, zero, type Money } from "../common/money";
import type { GuardMoment } from "./guard-moments";
import type { LineIds } from "./line-ids";
import type { Notice } from "./notice";
import { MAX_LINE_QTY } from "./quantity-limit";
import { productDisplayName, type SellableProduct } from "./sellable-product";
import { lineFigures } from "./totals";
import { baseUnit, defaultUnit, tierPrice, unitCost, type PriceTier, type ProductUnit } from "./units";

export interface CartChange {
  readonly cart: Cart;
  readonly guards: readonly GuardMoment[];
  readonly notice?: Notice;
}

/** Who asks for a step that needs a right, and whether they hold it. */
export interface Asker {
  readonly staffUid: string | null;
  readonly allowed: boolean;
}

export const QTY_LIMIT_NOTICE: Notice = { key: "qty.limit", values: { max: MAX_LINE_QTY } };

export interface AddProductRequest {
  readonly product: SellableProduct;
  readonly units: readonly ProductUnit[];
  readonly unitUid?: string | null;
  readonly language: string;
  readonly qty?: number;
  /** A price from a price label. */
  readonly unitPrice?: Money;
  /** Sold by weight: takes the base unit and never merges. */
  readonly weighed?: boolean;
  readonly scanned?: boolean;
}

const unchanged = (cart: Cart, notice?: Notice): CartChange =>
  notice ? { cart, guards: [], notice } : { cart, guards: [] };

const denied = (right: "overridePrice" | "discount"): Notice => ({ key: "rights.denied", values: { right } });

/** A quantity asked for at entry: finite, above zero, and within the line limit once rounded. */
function entryQty(value: number): number | Notice {
  if (!Number.isFinite(value)) return { key: "qty.invalid" };
  const qty = roundQuantity(value);
  if (qty <= 0) return { key: "qty.invalid" };
  return qty > MAX_LINE_QTY ? QTY_LIMIT_NOTICE : qty;
}

export function addProduct(cart: Cart, request: AddProductRequest, ids: LineIds): CartChange {
  const { product, units } = request;
  const weighed = request.weighed === true;
  const unit =
    units.find((u) => u.uid === request.unitUid) ?? (weighed ? baseUnit(units) : undefined) ?? defaultUnit(units);
  if (!unit) return unchanged(cart, { key: "scan.noPrice" });
  if (request.unitPrice !== undefined && request.unitPrice.amount < 0) return unchanged(cart, { key: "price.refused" });

  const qty = entryQty(request.qty ?? cart.multiplier ?? 1);
  if (typeof qty !== "number") return unchanged(cart, qty);
  const priceOverridden = request.unitPrice !== undefined;
  const scanned = request.scanned === true;
  const mergesWith = (line: CartLine) =>
    !priceOverridden &&
    !weighed &&
    !line.priceOverridden &&
    !line.weighed &&
    line.productUid === product.uid &&
    line.unitUid === unit.uid;

  const existing = cart.lines.find(mergesWith);
  if (existing) {
    const sum = roundQuantity(existing.qty + qty);
    if (sum > MAX_LINE_QTY) return unchanged(cart, QTY_LIMIT_NOTICE);
    const merged = { ...existing, qty: sum, addedByScan: existing.addedByScan || scanned };
    return {
      cart: { ...replaceLine(cart, merged), selectedLineId: merged.id, multiplier: null },
      guards: [],
    };
  }

  const line: CartLine = {
    id: ids.next(),
    productUid: product.uid,
    categoryUid: product.categoryUid,
    productName: productDisplayName(product, request.language),
    units,
    unitUid: unit.uid,
    unitName: unit.unitName,
    qty,
    unitPrice: request.unitPrice ?? tierPrice(unit, cart.tier),
    costPrice: unitCost(unit, product.baseCost),
    lineDiscount: NO_DISCOUNT,
    productBaseCost: product.baseCost,
    priceOverridden,
    priceTypedByHand: false,
    priceTypedByStaffUid: null,
    weighed,
    addedByScan: scanned,
  };
  return { cart: { ...cart, lines: [...cart.lines, line], selectedLineId: line.id, multiplier: null }, guards: [] };
}

export function addQuickItem(cart: Cart, name: string, price: Money, ids: LineIds, quantity = 1): CartChange {
  assertSameCurrency(price.currency, cart.currency);
  if (price.amount < 0) return refusedPrice(cart, null, price, { key: "price.refused" });
  const qty = entryQty(quantity);
  if (typeof qty !== "number") return unchanged(cart, qty);
  const line: CartLine = {
    id: ids.next(),
    productUid: null,
    categoryUid: null,
    productName: name,
    units: [],
    unitUid: null,
    unitName: null,
    qty,
    unitPrice: price,
    costPrice: zero(cart.currency),
    lineDiscount: NO_DISCOUNT,
    productBaseCost: zero(cart.currency),
    priceOverridden: false,
    priceTypedByHand: false,
    priceTypedByStaffUid: null,
    weighed: false,
    addedByScan: false,
  };
  return { cart: { ...cart, lines: [...cart.lines, line], selectedLineId: line.id }, guards: [] };
}

const MULTIPLIER = /^(\d{1,3})[*×]$/;

/** "3*" or "12×" typed in the search box: the quantity of the next product, 1..999. */
export function parseMultiplier(text: string): number | null {
  const match = MULTIPLIER.exec(text.trim());
  const value = match ? Number(match[1]) : 0;
  return value >= 1 ? value : null;
}

export function removeLine(cart: Cart, lineId: string): CartChange {
  const line = cart.lines.find((l) => l.id === lineId);
  if (!line) return unchanged(cart);
  const lines = cart.lines.filter((l) => l.id !== lineId);
  const guards: GuardMoment[] = line.addedByScan
    ? [
        {
          kind: "cart_line_removed",
          productUid: line.productUid,
          qty: line.qty,
          amount: lineFigures(line, cart.currency).net,
        },
      ]
    : [];
  const selectedLineId = cart.selectedLineId === lineId ? (lines.at(-1)?.id ?? null) : cart.selectedLineId;
  return { cart: { ...cart, lines, selectedLineId }, guards };
}

/** Not a number or not above zero removes the line; above the limit is refused with its notice. */
export function setLineQty(cart: Cart, lineId: string, value: number): CartChange {
  const line = cart.lines.find((l) => l.id === lineId);
  if (!line) return unchanged(cart);
  if (!Number.isFinite(value) || value <= 0) return removeLine(cart, lineId);
  if (value > MAX_LINE_QTY) return unchanged(cart, QTY_LIMIT_NOTICE);
  const qty = roundQuantity(value);
  if (qty <= 0) return removeLine(cart, lineId);
  return { cart: replaceLine(cart, { ...line, qty }), guards: [] };
}

/** Steps by one, or by a tenth for weighed lines. */
export function adjustQty(cart: Cart, lineId: string, direction: 1 | -1): CartChange {
  const line = cart.lines.find((l) => l.id === lineId);
  if (!line) return unchanged(cart);
  return setLineQty(cart, lineId, line.qty + direction * (line.weighed ? 0.1 : 1));
}

export function setLineUnit(cart: Cart, lineId: string, unitUid: string): CartChange {
  const line = cart.lines.find((l) => l.id === lineId);
  const unit = line?.units.find((u) => u.uid === unitUid);
  if (!line || !unit) return unchanged(cart);
  return {
    cart: replaceLine(cart, { ...atTierPrice(line, unit, cart.tier), unitUid: unit.uid, unitName: unit.unitName }),
    guards: [],
  };
}

/**
 * A price typed by the staff member; equal to the tier price it simply goes back to the tier. Typing a price
 * needs the right to change products; a refusal is a guard moment and changes nothing.
 */
export function setLinePrice(cart: Cart, lineId: string, price: Money, typist: Asker): CartChange {
  const line = cart.lines.find((l) => l.id === lineId);
  if (!line) return unchanged(cart);
  assertSameCurrency(price.currency, cart.currency);
  if (!typist.allowed) return refusedPrice(cart, line.productUid, price, denied("overridePrice"));
  if (price.amount < 0) return refusedPrice(cart, line.productUid, price, { key: "price.refused" });
  const unit = lineUnit(line);
  if (unit && price.amount === tierPrice(unit, cart.tier).amount) {
    return { cart: replaceLine(cart, atTierPrice(line, unit, cart.tier)), guards: [] };
  }
  const typed = {
    ...line,
    unitPrice: price,
    priceOverridden: true,
    priceTypedByHand: true,
    priceTypedByStaffUid: typist.staffUid,
  };
  return { cart: replaceLine(cart, typed), guards: [] };
}

export function clearLinePrice(cart: Cart, lineId: string): CartChange {
  const line = cart.lines.find((l) => l.id === lineId);
  const unit = line && lineUnit(line);
  if (!line || !unit) return unchanged(cart);
  return { cart: replaceLine(cart, atTierPrice(line, unit, cart.tier)), guards: [] };
}

/** A new tier reprices every line that has a unit and no price of its own. */
export function setTier(cart: Cart, tier: PriceTier): CartChange {
  const lines = cart.lines.map((line) => {
    const unit = lineUnit(line);
    return unit && !line.priceOverridden ? atTierPrice(line, unit, tier) : line;
  });
  return { cart: { ...cart, tier, lines }, guards: [] };
}

/** Giving a discount needs its right; a refusal changes nothing and is no guard moment. */
export function setLineDiscount(cart: Cart, lineId: string, discount: Discount, giver: Asker): CartChange {
  const line = cart.lines.find((l) => l.id === lineId);
  if (!line) return unchanged(cart);
  if (!giver.allowed) return unchanged(cart, denied("discount"));
  const next = { ...line, lineDiscount: discount };
  const amount = lineFigures(next, cart.currency).discount;
  const guards: GuardMoment[] =
    amount.amount > 0 ? [{ kind: "discount_applied", productUid: line.productUid, qty: line.qty, amount }] : [];
  return { cart: replaceLine(cart, next), guards };
}

export function setInvoiceDiscount(cart: Cart, discount: Discount, giver: Asker): CartChange {
  if (!giver.allowed) return unchanged(cart, denied("discount"));
  const base = sumMoney(
    cart.lines.map((line) => lineFigures(line, cart.currency).net),
    cart.currency,
  );
  const amount = discountAmount(base, discount);
  const guards: GuardMoment[] = amount.amount > 0 ? [{ kind: "discount_applied", amount }] : [];
  return { cart: { ...cart, invoiceDiscount: discount }, guards };
}

/** Empties the cart; clearing one that was worth something is a guard moment. */
export function clearCart(cart: Cart, grandTotal: Money): CartChange {
  const guards: GuardMoment[] =
    cart.lines.length > 0 && grandTotal.amount > 0 ? [{ kind: "cart_cleared", amount: grandTotal }] : [];
  // An empty cart keeps only its price tier: a table link, an online order, a customer or a coupon went with the lines.
  return { cart: emptyCart(cart.currency, cart.tier), guards };
}

function refusedPrice(cart: Cart, productUid: string | null, attempted: Money, notice: Notice): CartChange {
  return { cart, guards: [{ kind: "price_override_refused", productUid, amount: attempted }], notice };
}

function lineUnit(line: CartLine): ProductUnit | undefined {
  return line.units.find((u) => u.uid === line.unitUid);
}

function atTierPrice(line: CartLine, unit: ProductUnit, tier: PriceTier): CartLine {
  return {
    ...line,
    unitPrice: tierPrice(unit, tier),
    costPrice: unitCost(unit, line.productBaseCost),
    priceOverridden: false,
    priceTypedByHand: false,
    priceTypedByStaffUid: null,
  };
}

function replaceLine(cart: Cart, line: CartLine): Cart {
  return { ...cart, lines: cart.lines.map((l) => (l.id === line.id ? line : l)) };
}
