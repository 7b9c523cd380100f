// What the selling session shows and what it hands to posting: the state snapshot, the staff member it
// sells for, and the contract of the posting step.
import type { Cart } from "./cart";
import type { HeldOrder } from "./held-orders";
import type { Money } from "../common/money";
import type { Notice } from "./notice";
import type { SaleLinks } from "./posting/sale-links";
import type { PriceApproval } from "./price-approval";
import type { PlanResult } from "./promotions";
import type { ImpairedRow } from "./row-reading";
import type { Tender } from "./settlement";
import type { ShopSettings } from "./shop-settings";
import type { ExpiredWarning, StockNotice, StockShortfall } from "./stock-warnings";

/** The signed-in staff member as selling needs them; null when no one is signed in. */
export interface SellingStaff {
  readonly uid: string;
  readonly role: string | null;
  readonly extraPermissions?: readonly string[];
}

/** The rights the selling screen enables its actions by. */
export interface SellingRights {
  /** Typing a price ("products:update"). */
  readonly overridePrice: boolean;
  /** A line or invoice discount ("sales:discount"). */
  readonly discount: boolean;
}

/**
 * Parts of the screen whose data could not be read or written; selling goes on without them.
 * "guardEvents" and "openCart" are writes waiting for their retry.
 */
export type ImpairedPart =
  | "offers"
  | "coupons"
  | "loyalty"
  | "stock"
  | "expiredStock"
  | "heldOrders"
  | "staff"
  | "guardEvents"
  | "openCart";

export interface SellingState<S> {
  /** The cart left open by the last run has been looked for. */
  readonly ready: boolean;
  readonly cart: Cart;
  /** The cart priced with its offers, coupon and loyalty; priced on every change, never while drawing. */
  readonly plan: PlanResult;
  /** The coupon code as typed, not yet applied. */
  readonly couponCode: string;
  readonly pointsHeld: number;
  readonly notice: Notice | null;
  readonly impaired: ReadonlySet<ImpairedPart>;
  /** Offers, coupons, units, products and loyalty entries set aside, with their reasons. */
  readonly impairedRows: readonly ImpairedRow[];
  readonly shortfalls: readonly StockShortfall[];
  readonly expiredWarnings: readonly ExpiredWarning[];
  readonly stockNotices: readonly StockNotice[];
  /** The manager's leave to sell from expired batches, for this sale only. */
  readonly allowExpired: boolean;
  readonly heldOrders: readonly HeldOrder[];
  readonly rights: SellingRights;
  readonly priceApproval: PriceApproval;
  /** Guard moments waiting to be written again. */
  readonly unsavedGuardMoments: number;
  readonly saleUid: string;
  readonly posting: boolean;
  readonly lastSale: S | null;
}

export interface SalePayment {
  readonly tenders: readonly Tender[];
  /** The round-up donation, or null. */
  readonly donation: Money | null;
  /** The table order, online order, quotation or appointment the cart came from. */
  readonly links?: SaleLinks;
}

/** What posting gets from the selling session for one sale. */
export interface SaleHandoff extends SalePayment {
  /** Made before the sale, so a payment terminal's reference can already name the invoice. */
  readonly saleUid: string;
  readonly cart: Cart;
  /** The cart's figures: line discounts, invoice discount, tax, coupon and loyalty outcomes, points earned. */
  readonly plan: PlanResult;
  readonly settings: ShopSettings;
  /** The approver of each line's typed price, in line order; null where no price was typed. */
  readonly lineApprovers: readonly (string | null)[];
  /** The staff member who sells, or null. */
  readonly staffUid: string | null;
  /** A manager allowed selling from expired batches. */
  readonly allowExpired: boolean;
}

export type PostOutcome<S> =
  | { readonly status: "posted"; readonly sale: S }
  /** Nothing was written; the notice tells why (a settlement error key, "errors.saveFailed", ...). */
  | { readonly status: "refused"; readonly notice: Notice };

/**
 * Settles the tenders and posts the sale. It runs after every write the session asked for before it, and
 * its transaction is expected to clear the saved open cart with the sale.
 */
export type PostSale<S> = (handoff: SaleHandoff) => Promise<PostOutcome<S>>;

export type CompleteOutcome<S> =
  | { readonly status: "posted"; readonly sale: S }
  | { readonly status: "refused"; readonly notice: Notice }
  /** A sale is being posted already. */
  | { readonly status: "busy" };

export interface AddOptions {
  readonly qty?: number;
  /** A price from a price label. */
  readonly unitPrice?: Money;
  readonly weighed?: boolean;
  readonly scanned?: boolean;
}

export type OrderOutcome = { readonly status: "taken" } | { readonly status: "refused"; readonly notice: Notice };

/** "busy": the cart is being posted as a sale. */
export type HoldOutcome = "held" | "empty" | "busy" | "failed";
/** "busy": the till has a cart of its own, to be held first. "gone": another window took it. */
export type ResumeOutcome = "resumed" | "busy" | "gone" | "failed";
