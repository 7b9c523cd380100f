// Settling a total with tenders: change comes only out of cash, and the till never puts a remainder on
// account by itself. Errors collect so the screen can show them all at once.
import { money, type Money } from "../common/money";
import { holderOf, keyOfHolder } from "./stored-value-reference";

export const TENDER_METHODS = ["cash", "card", "mada", "wallet", "instapay", "deferred", "online", "store_credit"] as const;
export type TenderMethod = (typeof TENDER_METHODS)[number];

export interface Tender {
  readonly method: TenderMethod;
  readonly amount: Money;
  /** For store credit: "sv:{holderKind}:{holderUid}:{last4}". */
  readonly refNumber?: string;
}

export type SettlementError =
  | "NEGATIVE_TOTAL"
  | "CURRENCY_MISMATCH"
  | "NEGATIVE_AMOUNT"
  | "OVERPAYMENT_NOT_REFUNDABLE"
  | "INSUFFICIENT_PAYMENT"
  | "STORED_VALUE_EXCEEDS_BALANCE"
  | "DEFERRED_REQUIRES_CUSTOMER"
  | "CREDIT_LIMIT_EXCEEDED";

export const SETTLEMENT_ERROR_KEYS: Record<SettlementError, string> = {
  CURRENCY_MISMATCH: "payment.errors.currencyMismatch",
  NEGATIVE_TOTAL: "payment.errors.negativeTotal",
  NEGATIVE_AMOUNT: "payment.errors.negativeAmount",
  OVERPAYMENT_NOT_REFUNDABLE: "payment.errors.overpaymentNotRefundable",
  DEFERRED_REQUIRES_CUSTOMER: "payment.errors.deferredRequiresCustomer",
  CREDIT_LIMIT_EXCEEDED: "payment.errors.creditLimitExceeded",
  INSUFFICIENT_PAYMENT: "payment.errors.insufficientPayment",
  STORED_VALUE_EXCEEDS_BALANCE: "payment.errors.storedValueExceedsBalance",
};

export interface SettlementInput {
  readonly total: Money;
  readonly tenders: readonly Tender[];
  readonly customer?: { readonly creditLimit: Money; readonly balance: Money } | null;
  /**
   * What each holder the store-credit tenders may draw on holds, keyed by `keyOfHolder` of the holder a
   * tender's reference names (a tender naming none draws on nothing).
   */
  readonly storedValueAvailable?: ReadonlyMap<string, Money> | null;
}

export interface Settlement {
  readonly ok: boolean;
  readonly errors: readonly SettlementError[];
  readonly tendered: Money;
  readonly cashTendered: Money;
  readonly nonCashTendered: Money;
  readonly storedValueTendered: Money;
  readonly changeDue: Money;
  readonly paidNow: Money;
  readonly deferredAmount: Money;
  readonly shortfall: Money;
  readonly availableCreditBefore: Money;
  readonly availableCreditAfter: Money;
  readonly customerBalanceAfter: Money | null;
}

export function settleTenders(input: SettlementInput): Settlement {
  const { total } = input;
  const currency = total.currency;
  const errors = new Set<SettlementError>();
  if (total.amount < 0) errors.add("NEGATIVE_TOTAL");

  let cash = 0;
  let deferred = 0;
  let nonCash = 0;
  let storedValue = 0;
  const held = input.storedValueAvailable ?? new Map<string, Money>();
  // What the tenders draw from each holder; null for tenders that name none.
  const drawn = new Map<string | null, number>();
  for (const tender of input.tenders) {
    if (tender.amount.currency !== currency) {
      errors.add("CURRENCY_MISMATCH");
      continue;
    }
    if (tender.amount.amount < 0) {
      errors.add("NEGATIVE_AMOUNT");
      continue;
    }
    const amount = tender.amount.amount;
    if (tender.method === "cash") cash += amount;
    else if (tender.method === "deferred") deferred += amount;
    else nonCash += amount;
    if (tender.method === "store_credit") {
      storedValue += amount;
      const holder = holderOf(tender.refNumber);
      const key = holder && keyOfHolder(holder);
      drawn.set(key, (drawn.get(key) ?? 0) + amount);
    }
  }

  // A customer kept in another currency offers no credit here.
  const customer = input.customer ?? null;
  const customerUsable =
    customer !== null && customer.creditLimit.currency === currency && customer.balance.currency === currency;
  if (customer !== null && !customerUsable) errors.add("CURRENCY_MISMATCH");
  const available = customerUsable ? Math.max(0, customer.creditLimit.amount - customer.balance.amount) : 0;

  const tendered = cash + nonCash + deferred;
  const over = tendered - total.amount;
  let change = 0;
  let shortfall = 0;
  if (over > 0) {
    change = Math.min(over, cash);
    if (over > cash) errors.add("OVERPAYMENT_NOT_REFUNDABLE");
  } else if (over < 0) {
    shortfall = -over;
    errors.add("INSUFFICIENT_PAYMENT");
  }

  for (const [key, amount] of drawn) {
    if (amount === 0) continue;
    const available = key === null ? null : (held.get(key) ?? null);
    if (available !== null && available.currency !== currency) errors.add("CURRENCY_MISMATCH");
    else if (available === null || amount > available.amount) errors.add("STORED_VALUE_EXCEEDS_BALANCE");
  }

  if (deferred > 0) {
    if (customer === null) errors.add("DEFERRED_REQUIRES_CUSTOMER");
    else if (deferred > available) errors.add("CREDIT_LIMIT_EXCEEDED");
  }

  const of = (amount: number) => money(amount, currency);
  return {
    ok: errors.size === 0,
    errors: [...errors],
    tendered: of(tendered),
    cashTendered: of(cash),
    nonCashTendered: of(nonCash),
    storedValueTendered: of(storedValue),
    changeDue: of(change),
    paidNow: of(cash + nonCash - change),
    deferredAmount: of(deferred),
    shortfall: of(shortfall),
    availableCreditBefore: of(available),
    availableCreditAfter: of(Math.max(0, available - deferred)),
    customerBalanceAfter: customerUsable ? of(customer.balance.amount + deferred) : null,
  };
}
