// The cash that passes through a drawer in a shift, and what the drawer should therefore hold.
import type { Currency } from "../common/money";
import { settleTenders, TENDER_METHODS, type TenderMethod } from "../sales/settlement";

export interface ShiftMovements {
  readonly openingCash: number;
  readonly cashSales: number;
  readonly cashReceipts: number;
  readonly changeGiven: number;
  readonly cashRefunds: number;
  readonly cashExpenses: number;
  readonly cashPayouts: number;
}

export interface ShiftTotals {
  readonly salesTotal: number;
  readonly invoiceCount: number;
  readonly returnsTotal: number;
  readonly expensesTotal: number;
}

export interface DonationTotal {
  readonly currency: string;
  readonly cash: number;
  readonly other: number;
}

/** All figures in minor units of the shop's currency. */
export interface ShiftSnapshot {
  readonly currency: Currency;
  readonly movements: ShiftMovements;
  readonly donations: readonly DonationTotal[];
  readonly totals: ShiftTotals;
  readonly expected: number;
  readonly heldOrders: number;
}

export const expectedCash = (m: ShiftMovements): number =>
  m.openingCash + m.cashSales + m.cashReceipts - m.changeGiven - m.cashRefunds - m.cashExpenses - m.cashPayouts;

export const netSales = (totals: ShiftTotals): number => totals.salesTotal - totals.returnsTotal;

const KNOWN_TENDERS: ReadonlySet<string> = new Set<string>(TENDER_METHODS);

/** A stored method the till does not know is a card payment for the drawer's sake. */
export const tenderMethodOf = (method: string): TenderMethod =>
  KNOWN_TENDERS.has(method) ? (method as TenderMethod) : "card";

export interface PaidInvoice {
  readonly total: number;
  readonly payments: readonly { readonly method: string; readonly amount: number }[];
}

/** The change each invoice gave back, as the tender settlement works it out, summed. */
export function changeGiven(invoices: readonly PaidInvoice[], currency: Currency): number {
  return invoices.reduce((sum, invoice) => {
    const settled = settleTenders({
      total: { amount: invoice.total, currency },
      tenders: invoice.payments.map((p) => ({ method: tenderMethodOf(p.method), amount: { amount: p.amount, currency } })),
    });
    return sum + settled.changeDue.amount;
  }, 0);
}
