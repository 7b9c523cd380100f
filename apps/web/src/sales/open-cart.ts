// The open cart survives a reload or a crash: it is saved after every change under meta "sales:open_cart"
// and restored at start. What comes back is checked, since a damaged value must not become a sale.
import { z } from "zod";
import type { Cart } from "./cart";
import type { LineIds } from "./line-ids";
import { MAX_LINE_QTY, MAX_UNIT_FACTOR } from "./quantity-limit";
import { tableLinkSchema } from "./table-link";

const currency = z.enum(["EGP", "SAR"]);
const moneySchema = z.object({ amount: z.number().int(), currency });
const discount = z.discriminatedUnion("kind", [
  z.object({ kind: z.literal("none") }),
  z.object({ kind: z.literal("percent"), basisPoints: z.number().int().min(0) }),
  z.object({ kind: z.literal("fixed"), amount: moneySchema.refine((m) => m.amount >= 0) }),
]);
const unit = z.object({
  uid: z.string(),
  unitName: z.string(),
  conversionFactor: z.number().positive().max(MAX_UNIT_FACTOR),
  priceRetail: moneySchema,
  priceWholesale: moneySchema.nullable(),
  priceHalfWholesale: moneySchema.nullable(),
  priceCost: moneySchema.nullable(),
  isBaseUnit: z.boolean(),
  isDefault: z.boolean(),
});
const line = z.object({
  id: z.string(),
  productUid: z.string().nullable(),
  categoryUid: z.string().nullable(),
  productName: z.string(),
  units: z.array(unit),
  unitUid: z.string().nullable(),
  unitName: z.string().nullable(),
  qty: z.number().positive().max(MAX_LINE_QTY),
  unitPrice: moneySchema.refine((m) => m.amount >= 0),
  costPrice: moneySchema,
  lineDiscount: discount,
  productBaseCost: moneySchema,
  priceOverridden: z.boolean(),
  priceTypedByHand: z.boolean(),
  priceTypedByStaffUid: z.string().nullable(),
  weighed: z.boolean(),
  addedByScan: z.boolean(),
  modifiersText: z.string().optional(),
});
const cartSchema = z.object({
  currency,
  lines: z.array(line).min(1),
  selectedLineId: z.string().nullable(),
  tier: z.enum(["retail", "wholesale", "half_wholesale"]),
  invoiceDiscount: discount,
  customer: z
    .object({
      uid: z.string(),
      name: z.string().nullable(),
      phone: z.string().nullable(),
      creditLimit: z.number().int(),
      balance: z.number().int(),
    })
    .nullable(),
  couponCode: z.string().nullable(),
  burnRequest: z.union([z.literal("max"), z.number().int().min(0)]).nullable(),
  multiplier: z.number().int().min(1).max(999).nullable(),
  onlineOrder: z
    .object({ orderUid: z.string().min(1), paid: z.boolean(), total: z.number().int() })
    .nullable()
    .optional(),
  table: tableLinkSchema.optional(),
});
const savedSchema = z.object({
  version: z.literal(1),
  savedAt: z.string(),
  customerName: z.string().nullable(),
  cart: z.string(),
});

/** The meta value for the cart, or null when the cart is empty and the key is to be cleared. */
export function encodeOpenCart(cart: Cart, savedAt: string): string | null {
  if (cart.lines.length === 0) return null;
  return JSON.stringify({ version: 1, savedAt, customerName: cart.customer?.name ?? null, cart: JSON.stringify(cart) });
}

/** The saved cart with fresh line ids, or null when nothing usable was saved. */
export function decodeOpenCart(text: string | null, expectedCurrency: Cart["currency"], ids: LineIds): Cart | null {
  if (text === null) return null;
  try {
    return decodeCart(savedSchema.parse(JSON.parse(text)).cart, expectedCurrency, ids);
  } catch {
    return null;
  }
}

/**
 * A cart kept as JSON text, checked and given fresh line ids (line ids are only unique within a page), or
 * null when it is damaged, empty or in another currency.
 */
export function decodeCart(text: string, expectedCurrency: Cart["currency"], ids: LineIds): Cart | null {
  try {
    const cart: Cart = cartSchema.parse(JSON.parse(text));
    if (cart.currency !== expectedCurrency) return null;
    const fresh = new Map(cart.lines.map((l) => [l.id, ids.next()]));
    return {
      ...cart,
      lines: cart.lines.map((l) => ({ ...l, id: fresh.get(l.id)! })),
      selectedLineId: cart.selectedLineId === null ? null : (fresh.get(cart.selectedLineId) ?? null),
    };
  } catch {
    return null;
  }
}
