// The payment dialog's arithmetic: typed amounts to money, the quick cash amounts, and the
// settlement of what was typed against the total.
import { decimalOf, scaledInteger } from "../../common/decimal";
import { money, type Currency, type Money } from "../../common/money";
import { settleTenders, type Settlement, type Tender, type TenderMethod } from "../../sales/settlement";
import type { CartCustomer } from "../../sales/cart";

export const TENDER_METHODS: readonly TenderMethod[] = ["cash", "card", "mada", "wallet", "instapay", "deferred"];

export interface TenderDraft {
  method: TenderMethod;
  text: string;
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

export interface PaymentReading {
  tenders: Tender[];
  // A typed amount that is not an amount: nothing can be settled until it is mended.
  unreadable: boolean;
  settlement: Settlement;
}

// An empty amount counts as nothing tendered by that method.
export function readPayment(drafts: readonly TenderDraft[], total: Money, customer: CartCustomer | null): PaymentReading {
  const currency: Currency = total.currency;
  let unreadable = false;
  const tenders: Tender[] = [];
  for (const draft of drafts) {
    if (draft.text.trim() === "") continue;
    const minor = minorFromText(draft.text);
    if (minor === null) unreadable = true;
    else tenders.push({ method: draft.method, amount: money(minor, currency) });
  }
  const settlement = settleTenders({
    total,
    tenders,
    customer: customer ? { creditLimit: money(customer.creditLimit, currency), balance: money(customer.balance, currency) } : null,
  });
  return { tenders, unreadable, settlement };
}
