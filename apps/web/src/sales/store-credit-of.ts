// A customer's store credit at the till: what their stored-value ledger holds, and the reference the
// store-credit tenders carry so that posting redeems it from the right holder.
import { holderKey, readHolders } from "../local-db/repository/sale-reads";
import type { StatementDriver } from "../local-db/statement-driver";
import type { CartCustomer } from "./cart";
import { money, type Currency, type Money } from "../common/money";
import { storedValueReference } from "./stored-value-reference";

export interface StoreCredit {
  readonly available: Money;
  /** "sv:customer:{uid}:{last4}", the last four digits of the customer's phone. */
  readonly refNumber: string;
}

/** The reference of the customer's credit, or null when the uid cannot stand inside one. */
export function customerCreditReference(customer: CartCustomer): string | null {
  const last4 = (customer.phone ?? "").replace(/\D/g, "").slice(-4);
  return storedValueReference({ holderKind: "customer", holderUid: customer.uid }, last4);
}

/** Null when the customer cannot be named in a reference; never below zero. */
export async function loadStoreCredit(
  db: StatementDriver,
  tenantId: string,
  customer: CartCustomer,
  currency: Currency,
): Promise<StoreCredit | null> {
  const refNumber = customerCreditReference(customer);
  if (refNumber === null) return null;
  const held = await readHolders(db, tenantId, currency, [{ holderKind: "customer", holderUid: customer.uid }]);
  const balance = held.get(holderKey("customer", customer.uid))?.balance ?? 0;
  return { available: money(Math.max(0, balance), currency), refNumber };
}
