// The open cart's place in meta: written after every change, removed when the cart empties.
import { putMeta, readMeta } from "../local-db/meta";
import { OPEN_CART_KEY } from "../local-db/repository/record-sale";
import type { StatementDriver } from "../local-db/statement-driver";
import type { Cart } from "./cart";
import type { LineIds } from "./line-ids";
import { decodeOpenCart, encodeOpenCart } from "./open-cart";

export { OPEN_CART_KEY };

export async function saveOpenCart(db: StatementDriver, cart: Cart, savedAt: string): Promise<void> {
  await putMeta(db, OPEN_CART_KEY, encodeOpenCart(cart, savedAt));
}

/** The cart left open by the last run, or null when there is none or it cannot be trusted. */
export async function loadOpenCart(db: StatementDriver, currency: Cart["currency"], ids: LineIds): Promise<Cart | null> {
  return decodeOpenCart(await readMeta(db, OPEN_CART_KEY), currency, ids);
}
