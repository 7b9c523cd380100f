// What the till asks the shop repository to record as a sale, and what it answers.
import type { Currency, Money } from "../../common/money";
import type { ExpiredBatch } from "./batches";

export interface SaleLineRequest {
  /** Null for a quick item typed by name and price. */
  readonly productUid: string | null;
  readonly productName: string;
  readonly unitUid: string | null;
  readonly unitName: string | null;
  /** In the line's unit. */
  readonly qty: number;
  readonly unitPrice: Money;
  readonly costPrice: Money;
  /** The line's whole discount. */
  readonly discount: Money;
  readonly modifiersText?: string | null;
  readonly priceOverridden?: boolean;
  readonly approvedByStaffUid?: string | null;
  readonly uid?: string;
}

export interface SalePaymentRequest {
  readonly method: string;
  readonly amount: Money;
  readonly refNumber?: string | null;
  readonly uid?: string;
}

export type HolderKind = "gift_card" | "customer";

export interface StoredValueRedemption {
  readonly holderKind: HolderKind;
  readonly holderUid: string;
  readonly amount: Money;
}

export interface DonationRequest {
  readonly amount: Money;
  readonly partnerName: string;
  readonly partnerId: string | null;
}

export interface LoyaltyRequest {
  readonly customerUid: string | null;
  readonly earnPoints: number;
  readonly burnPoints: number;
}

export interface SaleRequest {
  readonly lines: readonly SaleLineRequest[];
  readonly payments: readonly SalePaymentRequest[];
  /** Made inside the posting transaction when not given. */
  readonly invoiceNumber?: string;
  readonly currency: Currency;
  /** The cart's invoice discount total. */
  readonly discount: Money;
  /** Header tax: the cart's tax when prices exclude it, 0 when they include it. */
  readonly tax: Money;
  readonly uid?: string;
  /** ISO-8601 UTC; now when not given. */
  readonly soldAt?: string;
  readonly status?: string;
  readonly couponUid?: string | null;
  readonly storedValue?: readonly StoredValueRedemption[];
  readonly donation?: DonationRequest | null;
  readonly loyalty?: LoyaltyRequest | null;
  readonly customerUid?: string | null;
  readonly customerName?: string | null;
  readonly customerPhone?: string | null;
  readonly shiftUid?: string | null;
  readonly staffUid?: string | null;
  readonly notes?: string | null;
  readonly tableOrderUid?: string | null;
  readonly appointmentUid?: string | null;
  /** A manager allowed selling from expired batches. */
  readonly allowExpired?: boolean;
}

export interface SaleLineResult {
  readonly uid: string;
  readonly productUid: string | null;
  readonly total: number;
  readonly profit: number;
  /** Base units, negative for a sale; 0 for a quick item or a composite product. */
  readonly baseQtyDelta: number;
  /** The expired batches drawn from, with the quantity taken from each (base units). */
  readonly expired: readonly ExpiredBatch[];
  readonly soldFromExpiredQty: number;
}

export interface SaleResult {
  readonly invoiceUid: string;
  readonly invoiceNumber: string;
  readonly subtotal: number;
  readonly discount: number;
  readonly tax: number;
  readonly total: number;
  readonly profit: number;
  readonly lines: readonly SaleLineResult[];
  readonly couponUid: string | null;
  readonly storedValue: readonly {
    holderKind: HolderKind;
    holderUid: string;
    ledgerUid: string;
    amount: number;
    balanceAfter: number;
  }[];
  readonly donation: {
    amount: number;
    partnerName: string;
    partnerId: string | null;
    vouchers: readonly { uid: string; voucherNumber: string; paymentMethod: string; amount: number }[];
  } | null;
  readonly loyalty: { customerUid: string; earned: number; burned: number } | null;
  readonly outboxUids: readonly string[];
}
