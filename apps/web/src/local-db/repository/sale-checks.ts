// The rules a sale request must meet before its transaction begins (they need no database), and how its
// donation splits over the tenders.
import { assertSameCurrency, type Money } from "../../common/money";
import { DonationSaleError, SaleRequestError, StoredValueSaleError } from "./sale-errors";
import type { SaleRequest } from "./sale-request";

/** Whole points ≥ 0, for the person the sale is for. */
export function checkLoyalty(request: SaleRequest): void {
  const loyalty = request.loyalty;
  if (!loyalty) return;
  for (const [name, value] of [["earnPoints", loyalty.earnPoints], ["burnPoints", loyalty.burnPoints]] as const) {
    if (!Number.isSafeInteger(value) || value < 0) throw new SaleRequestError(`${name} must be a whole number >= 0, got ${value}`);
  }
  if (loyalty.earnPoints === 0 && loyalty.burnPoints === 0) return;
  if (!loyalty.customerUid) throw new SaleRequestError("loyalty points need a customer: points belong to a person");
  if (loyalty.customerUid !== (request.customerUid ?? null)) {
    throw new SaleRequestError(
      `the sale is for customer ${request.customerUid ?? null} but its points would go to ${loyalty.customerUid}`,
    );
  }
}

export function checkMoney(request: SaleRequest): void {
  const amounts: Money[] = [request.discount, request.tax];
  for (const line of request.lines) amounts.push(line.unitPrice, line.costPrice, line.discount);
  for (const payment of request.payments) amounts.push(payment.amount);
  for (const amount of amounts) assertSameCurrency(request.currency, amount.currency);
  for (const line of request.lines) {
    if (!Number.isFinite(line.qty)) throw new SaleRequestError(`line ${line.productName} has no finite quantity`);
  }
}

/** The stored-value rules that need no database: currency, the tenders matching the redemptions, whose credit. */
export function checkRedemptions(request: SaleRequest): void {
  const redemptions = request.storedValue ?? [];
  for (const r of redemptions) {
    if (r.holderKind !== "gift_card" && r.holderKind !== "customer") {
      throw new SaleRequestError(`unknown stored-value holder kind ${String(r.holderKind)}`);
    }
    if (!Number.isSafeInteger(r.amount.amount) || r.amount.amount <= 0) {
      throw new SaleRequestError(`a redemption from ${r.holderKind} ${r.holderUid} is above zero, got ${r.amount.amount}`);
    }
    if (r.amount.currency !== request.currency) throw new StoredValueSaleError("WRONG_CURRENCY", r.holderKind, r.holderUid);
  }
  const tendered = request.payments.filter((p) => p.method === "store_credit").reduce((sum, p) => sum + p.amount.amount, 0);
  const redeemed = redemptions.reduce((sum, r) => sum + r.amount.amount, 0);
  if (tendered !== redeemed) {
    const first = redemptions[0];
    throw new StoredValueSaleError(
      "TENDER_MISMATCH",
      first?.holderKind ?? "store_credit",
      first?.holderUid ?? "",
      `the sale tenders ${tendered} as store_credit but redeems ${redeemed}`,
    );
  }
  for (const r of redemptions) {
    if (r.holderKind === "customer" && r.holderUid !== request.customerUid) {
      throw new StoredValueSaleError("WRONG_CUSTOMER", r.holderKind, r.holderUid);
    }
  }
}

export function checkDonation(request: SaleRequest, total: number): void {
  const donation = request.donation;
  if (!donation) return;
  if (donation.amount.currency !== request.currency) {
    throw new DonationSaleError("CURRENCY_MISMATCH", "the donation is in another currency than the sale");
  }
  if (donation.amount.amount <= 0) throw new DonationSaleError("NOT_POSITIVE", "a donation is above zero");
  if (donation.partnerName.trim() === "") throw new DonationSaleError("NAME_REQUIRED", "a donation names its charity");
  const tendered = request.payments.reduce((sum, p) => sum + p.amount.amount, 0);
  if (tendered < total + donation.amount.amount) {
    throw new DonationSaleError("TENDERS_DO_NOT_COVER", "the tenders do not cover the bill and the donation");
  }
  if (request.payments.some((p) => p.method === "deferred" && p.amount.amount > 0)) {
    throw new DonationSaleError("DEFERRED_TENDER", "a donation cannot ride a deferred tender");
  }
}

/** The donation split into what the cash paid and what rode the first non-cash tender. */
export function donationParts(request: SaleRequest, total: number): { method: string; amount: number }[] {
  const donation = request.donation!.amount.amount;
  const nonCash = request.payments.filter((p) => p.method !== "cash");
  const nonCashSum = nonCash.reduce((sum, p) => sum + p.amount.amount, 0);
  const cashPart = Math.min(donation, Math.max(0, total + donation - nonCashSum));
  const rest = donation - cashPart;
  const restMethod = nonCash.find((p) => p.amount.amount > 0)?.method ?? "cash";
  return [
    { method: "cash", amount: cashPart },
    { method: restMethod, amount: rest },
  ].filter((part) => part.amount > 0);
}
