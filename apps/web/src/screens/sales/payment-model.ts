// The payment dialog's arithmetic: typed amounts to money, the quick cash amounts, the tenders the sale
// may take, and the settlement of what was typed against the total and the round-up.
import { decimalOf, scaledInteger } from "../../common/decimal";
import { addMoney, money, type Currency, type Money } from "../../common/money";
import { settleTenders, type Settlement, type Tender, type TenderMethod } from "../../sales/settlement";
import type { CartCustomer } from "../../sales/cart";
import type { StoreCredit } from "../../sales/store-credit-of";
import type { GiftCard } from "../../sales/gift-card-of";
import { holderOf, keyOfHolder } from "../../sales/stored-value-reference";

const EVERY_SALE: readonly TenderMethod[] = ["cash", "card", "mada", "wallet", "instapay", "deferred"];

/** What the sale is paid against, besides the tenders typed. */
export interface PaymentTerms {
  /** The cart's grand total. */
  readonly total: Money;
  readonly customer: CartCustomer | null;
  /** The chosen customer's store credit; null without a customer or while it is unknown. */
  readonly storeCredit: StoreCredit | null;
  /** The round-up for charity the customer chose, or null. */
  readonly donation: Money | null;
  /** The storefront order the cart came from (its total in minor units), or null. */
  readonly onlineOrder: { readonly paid: boolean; readonly total: number } | null;
}

/** Store credit only with a customer who holds some; an online payment only for a storefront order. */
export function tenderMethods(terms: PaymentTerms): TenderMethod[] {
  const methods = [...EVERY_SALE];
  if (terms.storeCredit !== null && terms.storeCredit.available.amount > 0) methods.push("store_credit");
  if (terms.onlineOrder !== null) methods.push("online");
  return methods;
}

export interface TenderDraft {
  method: TenderMethod;
  text: string;
  /** The card a store-credit tender draws on; without one it draws on the customer's credit. */
  giftCard?: GiftCard;
}

/** Cash to be typed; a paid storefront order's payment, as far as it goes, already in place. */
export function firstDrafts(terms: Omit<PaymentTerms, "donation">): TenderDraft[] {
  const order = terms.onlineOrder;
  if (order === null || !order.paid || order.total <= 0) return [{ method: "cash", text: "" }];
  return [{ method: "online", text: textOfMinor(Math.min(order.total, terms.total.amount)) }, { method: "cash", text: "" }];
}

// An amount as the cashier typed it ("10", "10.5", "10.50"); null for anything else,
// more than two decimals or an amount beyond what money holds.
export function minorFromText(text: string): number | null {
  const trimmed = text.trim();
  if (!/^\d{1,12}(?:[.,]\d{0,2})?$/.test(trimmed)) return null;
  const decimal = decimalOf(trimmed.replace(",", "."));
  const scaled = decimal && scaledInteger(decimal, 2, true);
  return scaled === null || scaled === undefined ? null : Number(scaled);
}

export const textOfMinor = (minor: number) => (minor / 100).toFixed(2);

// The exact amount, then the next round notes above it, at most five choices.
export function quickCash(totalMinor: number): number[] {
  if (totalMinor <= 0) return [];
  const choices = [totalMinor];
  for (const note of [500, 1000, 5000, 10000, 20000, 50000]) {
    const rounded = Math.ceil(totalMinor / note) * note;
    if (!choices.includes(rounded)) choices.push(rounded);
  }
  return choices.slice(0, 5);
}

/** Rules of the till beside the settlement's own, each shown by "payment.errors.{rule}". */
export type PaymentRule = "donationOnAccount" | "onlineNotPaid";

export interface PaymentReading {
  tenders: Tender[];
  // A typed amount that is not an amount: nothing can be settled until it is mended.
  unreadable: boolean;
  /** The round-up taken, or null. */
  donation: Money | null;
  /** The total and the round-up: what the tenders must cover. */
  due: Money;
  settlement: Settlement;
  broken: PaymentRule[];
}

/** What each holder the tenders may name holds: the customer's credit and the gift cards taken. */
function storedValueHeld(storeCredit: StoreCredit | null, drafts: readonly TenderDraft[]): Map<string, Money> {
  const held = new Map<string, Money>();
  const hold = (refNumber: string, available: Money) => {
    const holder = holderOf(refNumber);
    if (holder) held.set(keyOfHolder(holder), available);
  };
  if (storeCredit) hold(storeCredit.refNumber, storeCredit.available);
  for (const { giftCard } of drafts) if (giftCard) hold(giftCard.refNumber, giftCard.balance);
  return held;
}

// An empty amount counts as nothing tendered by that method.
export function readPayment(drafts: readonly TenderDraft[], terms: PaymentTerms): PaymentReading {
  const { total, customer, storeCredit } = terms;
  const currency: Currency = total.currency;
  let unreadable = false;
  const tenders: Tender[] = [];
  for (const draft of drafts) {
    if (draft.text.trim() === "") continue;
    const minor = minorFromText(draft.text);
    if (minor === null) unreadable = true;
    else {
      const amount = money(minor, currency);
      const refNumber = draft.method === "store_credit" ? (draft.giftCard?.refNumber ?? storeCredit?.refNumber) : undefined;
      tenders.push(refNumber === undefined ? { method: draft.method, amount } : { method: draft.method, amount, refNumber });
    }
  }
  const donation = terms.donation !== null && terms.donation.amount > 0 ? terms.donation : null;
  const due = donation ? addMoney(total, donation) : total;
  const settlement = settleTenders({
    total: due,
    tenders,
    customer: customer ? { creditLimit: money(customer.creditLimit, currency), balance: money(customer.balance, currency) } : null,
    storedValueAvailable: storedValueHeld(storeCredit, drafts),
  });
  const broken: PaymentRule[] = [];
  // A gift to charity is paid now: it never rides an amount left on account.
  if (donation && settlement.deferredAmount.amount > 0) broken.push("donationOnAccount");
  if (tenders.some((t) => t.method === "online" && t.amount.amount > 0) && terms.onlineOrder?.paid !== true) broken.push("onlineNotPaid");
  return { tenders, unreadable, donation, due, settlement, broken };
}

/** Every tender read, every rule kept: the sale may be completed. */
/** What is still due once the drafts are tendered, never below zero: what a store-credit tender added to them pays at most. */
export function stillDue(drafts: readonly TenderDraft[], terms: PaymentTerms): number {
  const reading = readPayment(drafts, terms);
  return Math.max(0, reading.due.amount - reading.settlement.tendered.amount);
}

export const payable = (reading: PaymentReading): boolean =>
  reading.settlement.ok && !reading.unreadable && reading.broken.length === 0 && reading.tenders.length > 0;
