// Carts put aside at the till, kept in meta "sales:held_orders" as {orders: [...]} so that every window of the
// till and the shift close see the same list. Entries this till cannot read (another currency, a damaged
// cart, a shape written by another screen) are kept as they are: they belong to someone.
import { z } from "zod";
import type { Cart } from "./cart";
import type { LineIds } from "./line-ids";
import { money, type Money } from "../common/money";
import { decodeCart } from "./open-cart";
import { readTableLink } from "./table-link";

export const HELD_ORDERS_KEY = "sales:held_orders";

export interface HeldOrder {
  readonly id: string;
  readonly heldAt: string;
  readonly customerName: string | null;
  readonly total: Money;
  readonly cart: Cart;
}

const entrySchema = z.object({
  id: z.string(),
  heldAt: z.string(),
  customerName: z.string().nullable(),
  total: z.number().int(),
  cart: z.string(),
});

/** The stored entries as they are, in order; a value that is not a list of orders reads as none. */
export function heldEntries(text: string | null): unknown[] {
  if (text === null) return [];
  try {
    const stored: unknown = JSON.parse(text);
    const orders = typeof stored === "object" && stored !== null ? (stored as { orders?: unknown }).orders : null;
    return Array.isArray(orders) ? orders : [];
  } catch {
    return [];
  }
}

/** The meta value for the entries, or null when none are left and the key is to be cleared. */
export function heldEntriesText(entries: readonly unknown[]): string | null {
  return entries.length === 0 ? null : JSON.stringify({ orders: entries });
}

/** A table's cart is named by its label and carries its link beside it, where moving the order relabels it. */
export function heldEntry(id: string, heldAt: string, cart: Cart, total: Money): unknown {
  const { table, ...rest } = cart;
  const customerName = cart.customer?.name ?? table?.label ?? null;
  return { id, heldAt, customerName, total: total.amount, cart: JSON.stringify(rest), ...(table ? { table } : {}) };
}

/** The entry as an order this till can resume, or null. */
export function readHeldEntry(entry: unknown, currency: Cart["currency"], ids: LineIds): HeldOrder | null {
  const parsed = entrySchema.safeParse(entry);
  if (!parsed.success) return null;
  const decoded = decodeCart(parsed.data.cart, currency, ids);
  if (decoded === null) return null;
  // A table's cart whose link cannot be read stays held: sold without it, its order would never settle.
  const stored = (entry as { table?: unknown }).table;
  const table = stored === undefined ? null : readTableLink(stored);
  if (stored !== undefined && table === null) return null;
  const cart: Cart = table === null ? decoded : { ...decoded, table };
  const { id, heldAt, customerName, total } = parsed.data;
  return { id, heldAt, customerName, total: money(total, currency), cart };
}

export function entryId(entry: unknown): string | null {
  const id = typeof entry === "object" && entry !== null ? (entry as { id?: unknown }).id : null;
  return typeof id === "string" ? id : null;
}
