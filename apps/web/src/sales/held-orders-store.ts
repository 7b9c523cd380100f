// Holding and resuming carts. Each change is one transaction that also writes the open cart, so a crash
// leaves the cart either held or open, never both and never neither; two windows cannot resume one cart.
import { putMeta, readMeta } from "../local-db/meta";
import type { StatementDriver } from "../local-db/statement-driver";
import { emptyCart, type Cart } from "./cart";
import {
  entryId,
  HELD_ORDERS_KEY,
  heldEntries,
  heldEntriesText,
  heldEntry,
  readHeldEntry,
  type HeldOrder,
} from "./held-orders";
import type { LineIds } from "./line-ids";
import type { Money } from "../common/money";
import { saveOpenCart } from "./open-cart-store";

async function readEntries(db: StatementDriver): Promise<unknown[]> {
  return heldEntries(await readMeta(db, HELD_ORDERS_KEY));
}

async function writeEntries(db: StatementDriver, entries: readonly unknown[]): Promise<void> {
  await putMeta(db, HELD_ORDERS_KEY, heldEntriesText(entries));
}

/** The held carts this till can resume, oldest first. */
export async function loadHeldOrders(
  db: StatementDriver,
  currency: Cart["currency"],
  ids: LineIds,
): Promise<HeldOrder[]> {
  return (await readEntries(db)).flatMap((entry) => readHeldEntry(entry, currency, ids) ?? []);
}

export interface HoldRequest {
  readonly id: string;
  readonly at: string;
  readonly cart: Cart;
  readonly total: Money;
}

/** Puts the cart aside; the open cart is cleared with it. */
export async function holdCart(db: StatementDriver, { id, at, cart, total }: HoldRequest): Promise<void> {
  await db.transaction(async (tx) => {
    await writeEntries(tx, [...(await readEntries(tx)), heldEntry(id, at, cart, total)]);
    await saveOpenCart(tx, emptyCart(cart.currency), at);
  });
}

/**
 * Takes the held cart out of the list and makes it the open cart. Null when it is no longer there (another
 * window took it) or cannot be read here; nothing is written then.
 */
export async function resumeHeldOrder(
  db: StatementDriver,
  id: string,
  currency: Cart["currency"],
  at: string,
  ids: LineIds,
): Promise<Cart | null> {
  return db.transaction(async (tx) => {
    const entries = await readEntries(tx);
    const index = entries.findIndex((entry) => entryId(entry) === id);
    const cart = index < 0 ? null : (readHeldEntry(entries[index], currency, ids)?.cart ?? null);
    if (cart === null) return null;
    await writeEntries(tx, entries.toSpliced(index, 1));
    await saveOpenCart(tx, cart, at);
    return cart;
  });
}

/** Throws the held cart away; false when it was already gone. */
export async function dropHeldOrder(db: StatementDriver, id: string): Promise<boolean> {
  return db.transaction(async (tx) => {
    const entries = await readEntries(tx);
    const kept = entries.filter((entry) => entryId(entry) !== id);
    if (kept.length === entries.length) return false;
    await writeEntries(tx, kept);
    return true;
  });
}
