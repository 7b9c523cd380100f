// A storefront order's items becoming the lines of a new cart. Each item keeps the order's price, as a
// price label's would: the shopper was quoted it. An item names its catalogue product and unit; one that
// names none is sold by name and price. The whole order comes in, or nothing does.
import { money } from "../common/money";
import type { Row, StatementDriver } from "../local-db/statement-driver";
import type { Cart } from "./cart";
import type { Entry } from "./catalogue-entry";
import type { LineIds } from "./line-ids";
import { addProduct, addQuickItem, type CartChange } from "./line-operations";
import type { Notice } from "./notice";
import { sourceOf, type OnlineOrder, type OnlineOrderItem } from "./online-order";
import { findSellableProduct } from "./product-search";
import type { AddOptions } from "./selling-state";

export interface IntakeDeps {
  readonly db: StatementDriver;
  readonly tenantId: string;
  readonly language: string;
  readonly ids: LineIds;
  /** The catalogue's entry for a products row, with its units read. */
  readonly product: (row: Row, unitUid: string | null, options: AddOptions) => Promise<Entry>;
}

export type Intake = { readonly cart: Cart } | { readonly notice: Notice };

async function addItem(deps: IntakeDeps, cart: Cart, item: OnlineOrderItem): Promise<CartChange | Notice> {
  const price = money(item.price, cart.currency);
  const productUid = item.productUid ?? null;
  if (productUid === null) return addQuickItem(cart, item.name, price, deps.ids, item.quantity);
  const row = await findSellableProduct(deps.db, deps.tenantId, productUid);
  if (row === null) return { key: "online.unknownProduct", values: { name: item.name } };
  const unitUid = item.unitUid ?? null;
  const entry = await deps.product(row, unitUid, { qty: item.quantity, unitPrice: price });
  if (entry.kind !== "product") return { key: "online.itemRefused", values: { name: item.name } };
  // The price was quoted for that unit: another unit would sell a different quantity at it.
  if (unitUid !== null && !entry.units.some((unit) => unit.uid === unitUid)) {
    return { key: "online.unknownProduct", values: { name: item.name } };
  }
  return addProduct(cart, { product: entry.product, units: entry.units, unitUid, language: deps.language, ...entry.options }, deps.ids);
}

/** The order's cart built on `base` (an empty cart keeping the till's tier), or the notice naming the item that failed. */
export async function cartOfOrder(deps: IntakeDeps, base: Cart, order: OnlineOrder): Promise<Intake> {
  let cart = base;
  for (const item of order.items) {
    const change = await addItem(deps, cart, item);
    if ("key" in change) return { notice: change };
    if (change.notice) return { notice: { key: "online.itemRefused", values: { name: item.name } } };
    cart = change.cart;
  }
  return { cart: { ...cart, selectedLineId: cart.lines[0]?.id ?? null, onlineOrder: sourceOf(order) } };
}
