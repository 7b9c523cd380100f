// The recordSale request of a paid cart: what the selling screen priced, as the shop repository records it.
import type { SaleRequest } from "../../local-db/repository/sale-request";
import type { CartLine } from "../cart";
import type { DonationSettings } from "../donation";
import { money, type Money } from "../../common/money";
import type { SaleHandoff } from "../selling-state";
import type { Tender } from "../settlement";
import { redemptionsOf } from "./store-credit";

export interface PostedTender extends Tender {
  /** Charged through a payment terminal, whose reference already names the sale's pre-made uid. */
  readonly viaTerminal?: boolean;
}

export interface DonationPartner {
  readonly partnerName: string;
  readonly partnerId: string | null;
}

/** The charity of the shop's round-up settings, named in the interface language. */
export function donationPartnerOf(settings: DonationSettings | null, language: string): DonationPartner | null {
  if (settings === null) return null;
  return { partnerName: language === "ar" ? settings.name.nameAr : settings.name.nameEn, partnerId: settings.partnerId };
}

function lineOf(line: CartLine, discount: Money, approver: string | null) {
  // A price from a scale label is an ordinary price; only a hand-typed one records who approved it.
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

export function saleRequestOf(
  handoff: SaleHandoff,
  context: { shiftUid: string | null; soldAt: string; partner: DonationPartner | null },
): SaleRequest {
  const { cart, plan } = handoff;
  const currency = cart.currency;
  const redemptions = redemptionsOf(handoff.tenders) ?? [];
  const burned = plan.burn?.status === "burned" ? plan.burn.points : 0;
  const customer = cart.customer;
  const links = handoff.links ?? {};
  const donation = handoff.donation && handoff.donation.amount > 0 ? handoff.donation : null;
  return {
    ...(handoff.tenders.some((t) => (t as PostedTender).viaTerminal) ? { uid: handoff.saleUid } : {}),
    lines: cart.lines.map((line, i) => lineOf(line, plan.lines[i]!.lineDiscount, handoff.lineApprovers[i] ?? null)),
    payments: handoff.tenders.map((t) => ({ method: t.method, amount: t.amount, refNumber: t.refNumber ?? null })),
    currency,
    discount: plan.totals.invoiceDiscountTotal,
    // An inclusive price already holds its tax: such an invoice carries no header tax.
    tax: handoff.settings.tax.inclusive ? money(0, currency) : plan.totals.taxAmount,
    soldAt: context.soldAt,
    status: "completed",
    couponUid: plan.coupon?.status === "applied" ? plan.coupon.coupon.uid : null,
    storedValue: redemptions.map((r) => ({ holderKind: r.holderKind, holderUid: r.holderUid, amount: money(r.amount, currency) })),
    donation: donation && {
      amount: donation,
      partnerName: context.partner?.partnerName ?? "",
      partnerId: context.partner?.partnerId ?? null,
    },
    loyalty:
      plan.pointsEarned !== 0 || burned !== 0
        ? { customerUid: customer?.uid ?? null, earnPoints: plan.pointsEarned, burnPoints: burned }
        : null,
    customerUid: customer?.uid ?? null,
    customerName: customer?.name ?? null,
    customerPhone: customer?.phone ?? null,
    shiftUid: context.shiftUid,
    staffUid: handoff.staffUid,
    notes: links.tableOrder?.label ?? null,
    tableOrderUid: links.tableOrder?.orderUid ?? null,
    appointmentUid: links.appointmentUid ?? null,
    allowExpired: handoff.allowExpired,
  };
}
