// Orders of the shop's storefront at the till: which of them may still become a sale here, and what a cart
// taken from one remembers so that its sale settles the order.
import type { z } from "zod";
import type { onlineOrderSchema } from "../cloud/contract/orders";
import type { Notice } from "./notice";

export type OnlineOrder = z.infer<typeof onlineOrderSchema>;
export type OnlineOrderItem = OnlineOrder["items"][number];

/** Kept with the cart (and so with the open cart and a held cart) until its sale is posted. */
export interface OnlineOrderSource {
  readonly orderUid: string;
  /** Paid at the storefront: the sale may take an "online" tender. */
  readonly paid: boolean;
  /** The order's total, in minor units of the shop's currency. */
  readonly total: number;
}

/** The states in which the cloud still settles an order with an invoice. */
const SELLABLE = new Set<OnlineOrder["status"]>(["pending", "accepted", "ready"]);

export const isSellable = (order: OnlineOrder): boolean => order.invoiceUid === null && SELLABLE.has(order.status);

export interface OrderCheck {
  /** Orders this till sold whose link the cloud has not taken yet. */
  readonly pendingOrderUids: ReadonlySet<string>;
  /** Orders whose cart is held at this till. */
  readonly heldOrderUids: ReadonlySet<string>;
}

/**
 * Why the order cannot become the cart, or null. An order sold here whose link is still pending counts as
 * sold: the inbox may not know it yet, and selling it twice takes its money twice.
 */
export function orderRefusal(order: OnlineOrder, check: OrderCheck): Notice | null {
  if (order.invoiceUid !== null || check.pendingOrderUids.has(order.uid)) return { key: "online.alreadySold" };
  if (check.heldOrderUids.has(order.uid)) return { key: "online.held" };
  if (!SELLABLE.has(order.status)) return { key: "online.notSellable" };
  if (order.items.length === 0) return { key: "online.empty" };
  return null;
}

export const sourceOf = (order: OnlineOrder): OnlineOrderSource => ({
  orderUid: order.uid,
  paid: order.paid === true,
  total: order.total,
});

/** An amount of minor units as the notices show it: two decimals, Latin digits. */
const figure = (minor: number): string => (minor / 100).toFixed(2);

/** The notice once the cart is taken: the till's total may differ from the order's (offers, tax added). */
export function takenNotice(order: OnlineOrder, tillTotal: number): Notice {
  return tillTotal === order.total
    ? { key: "online.taken" }
    : { key: "online.totalDiffers", values: { till: figure(tillTotal), order: figure(order.total) } };
}
