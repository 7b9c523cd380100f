import { NO_DISCOUNT, type Discount } from "./discount";
import type { Currency, Money } from "../common/money";
import type { OnlineOrderSource } from "./online-order";
import type { PricedLine } from "./totals";
import type { PriceTier, ProductUnit } from "./units";
import type { TableLink } from "./table-link";

/** A line of the cart; its productUid is null for a quick item typed by name and price. */
export interface CartLine extends PricedLine {
  readonly id: string;
  readonly categoryUid: string | null;
  readonly productName: string;
  readonly units: readonly ProductUnit[];
  readonly productBaseCost: Money;
  /** Typed by hand or taken from a price label. */
  readonly priceOverridden: boolean;
  readonly priceTypedByHand: boolean;
  readonly priceTypedByStaffUid: string | null;
  readonly weighed: boolean;
  readonly addedByScan: boolean;
  readonly modifiersText?: string;
}

export interface CartCustomer {
  readonly uid: string;
  readonly name: string | null;
  readonly phone: string | null;
  /** Minor units of the cart's currency. */
  readonly creditLimit: number;
  readonly balance: number;
}

export type BurnRequest = "max" | number;

export interface Cart {
  readonly currency: Currency;
  readonly lines: readonly CartLine[];
  readonly selectedLineId: string | null;
  readonly tier: PriceTier;
  readonly invoiceDiscount: Discount;
  readonly customer: CartCustomer | null;
  readonly couponCode: string | null;
  readonly burnRequest: BurnRequest | null;
  /** Quantity for the next product added, typed as "3*" in the search box. */
  readonly multiplier: number | null;
  /** The storefront order the cart was taken from; its sale links it. */
  readonly onlineOrder?: OnlineOrderSource | null;
  /** The restaurant's table order this cart was sent from; its sale settles the order. */
  readonly table?: TableLink;
}

export function emptyCart(currency: Currency, tier: PriceTier = "retail"): Cart {
  return {
    currency,
    lines: [],
    selectedLineId: null,
    tier,
    invoiceDiscount: NO_DISCOUNT,
    customer: null,
    couponCode: null,
    burnRequest: null,
    multiplier: null,
    onlineOrder: null,
  };
}
