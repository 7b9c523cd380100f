// The table step of posting a sale: what the invoice sold comes off the order's lines at the till. It
// matches the sale itself rather than the parts that were sent, so a line the cashier took out of the cart
// stays at the till, to be sold later or taken back.
import type { RestaurantRepository } from "./restaurant-repository";

export const settleTableSale =
  (repo: Pick<RestaurantRepository, "settlePendingSalesOf">) =>
  ({ orderUid }: { readonly orderUid: string }) =>
    repo.settlePendingSalesOf(orderUid);
