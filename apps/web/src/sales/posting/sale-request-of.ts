// The recordSale request of a paid cart: what the selling screen priced, as the shop repository records it.
import type { SaleRequest } from "../../local-db/repository/sale-request";
import type { CartLine, Cart } from "../cart";
import { money, type Money } from "../money";
import type { PlanResult } from "../promotions";
import type { Tender } from "../settlement";
import type { TaxRule } from "../totals";
import { redemptionsOf } from "./store-credit";

export interface PostedTender extends Tender {
  /** Charged through a payment terminal, whose reference already names the sale's pre-made uid. */
  readonly viaTerminal?: boolean;
}

export interface DonationChoice {
  readonly amount: Money;
  readonly partnerName: string;
  readonly partnerId: string | null;
}

export interface SaleLinks {
  /** The restaurant order the cart came from, with the picked parts sold. */
  readonly tableOrder?: { readonly orderUid: string; readonly label: string; readonly parts?: unknown };
  readonly onlineOrder?: { readonly orderUid: string; readonly paid: boolean };
  readonly quotationUid?: string;
  readonly appointmentUid?: string;
}

/** What the payment step hands over with the cart. */
export interface SalePayment {
  readonly tenders: readonly PostedTender[];
  readonly donation: DonationChoice | null;
  readonly links?: SaleLinks;
}

export interface SaleContext {
  readonly saleUid: string;
  readonly cart: Cart;
  readonly plan: PlanResult;
  readonly lineApprovers: readonly (string | null)[];
  readonly allowExpired: boolean;
  readonly payment: SalePayment;
  readonly tax: TaxRule;
  readonly staffUid: string | null;
  readonly shiftUid: string | null;
  readonly soldAt: string;
}

function lineOf(line: CartLine, discount: Money, approver: string | null) {
  // A price from a scale label is an ordinary price; only a hand-typed one needs its approver recorded.
  return {
    productUid: line.productUid,
    productName: line.productName,
    unitUid: line.unitUid,
    unitName: line.unitName === "" ? null : line.unitName,
    qty: line.qty,
    unitPrice: line.unitPrice,
    costPrice: line.costPrice,
    discount,
    modifiersText: line.modifiersText ?? null,
    priceOverridden: line.priceTypedByHand,
    approvedByStaffUid: line.priceTypedByHand ? (approver ?? line.priceTypedByStaffUid) : null,
  };
}

export function saleRequestOf(context: SaleContext): SaleRequest {
  const { cart, plan, payment } = context;
  const currency = cart.currency;
  const redemptions = redemptionsOf(payment.tenders) ?? [];
  const burned = plan.burn?.status === "burned" ? plan.burn.points : 0;
  const customer = cart.customer;
  const links = payment.links ?? {};
  return {
    ...(payment.tenders.some((t) => t.viaTerminal) ? { uid: context.saleUid } : {}),
    lines: cart.lines.map((line, i) => lineOf(line, plan.lines[i]!.lineDiscount, context.lineApprovers[i] ?? null)),
    payments: payment.tenders.map((t) => ({ method: t.method, amount: t.amount, refNumber: t.refNumber ?? null })),
    currency,
    discount: plan.totals.invoiceDiscountTotal,
    // An inclusive price already holds its tax: such an invoice carries no header tax.
    tax: context.tax.inclusive ? money(0, currency) : plan.totals.taxAmount,
    soldAt: context.soldAt,
    status: "completed",
    couponUid: plan.coupon?.status === "applied" ? plan.coupon.coupon.uid : null,
    storedValue: redemptions.map((r) => ({ holderKind: r.holderKind, holderUid: r.holderUid, amount: money(r.amount, currency) })),
    donation: payment.donation,
    loyalty:
      plan.pointsEarned !== 0 || burned !== 0
        ? { customerUid: customer?.uid ?? null, earnPoints: plan.pointsEarned, burnPoints: burned }
        : null,
    customerUid: customer?.uid ?? null,
    customerName: customer?.name ?? null,
    customerPhone: customer?.phone ?? null,
    shiftUid: context.shiftUid,
    staffUid: context.staffUid,
    notes: links.tableOrder?.label ?? null,
    tableOrderUid: links.tableOrder?.orderUid ?? null,
    appointmentUid: links.appointmentUid ?? null,
    allowExpired: context.allowExpired,
  };
}
