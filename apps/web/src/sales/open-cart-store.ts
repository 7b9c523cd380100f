// The open cart's place in meta: written after every change, removed when the cart empties.
import { META_SELECT_SQL, META_UPSERT_SQL } from "../local-db/replica-ddl.generated";
import type { SqliteDriver } from "../local-db/sqlite-driver";
import type { Cart } from "./cart";
import { decodeOpenCart, encodeOpenCart } from "./open-cart";

export const OPEN_CART_KEY = "sales:open_cart";

export async function saveOpenCart(db: SqliteDriver, cart: Cart, savedAt: string): Promise<void> {
  const text = encodeOpenCart(cart, savedAt);
  if (text === null) await db.run(`DELETE FROM "meta" WHERE "key" = ?`, [OPEN_CART_KEY]);
  else await db.run(META_UPSERT_SQL, [OPEN_CART_KEY, text]);
}

/** The cart left open by the last run, or null when there is none or it cannot be trusted. */
export async function loadOpenCart(db: SqliteDriver, currency: Cart["currency"]): Promise<Cart | null> {
  const row = await db.get<{ value: string | null }>(META_SELECT_SQL, [OPEN_CART_KEY]);
  return decodeOpenCart(row?.value ?? null, currency);
}
