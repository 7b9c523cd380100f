// Settling the tenders of a sale before it is posted, with the store credit its references can vouch for.
import { readHolders } from "../../local-db/repository/sale-reads";
import type { StatementDriver } from "../../local-db/statement-driver";
import type { Cart } from "../cart";
import { addMoney, money, type Money } from "../../common/money";
import { SETTLEMENT_ERROR_KEYS, settleTenders, type Settlement } from "../settlement";
import type { SalePayment } from "../selling-state";
import { holderOf } from "../stored-value-reference";

export type SettleOutcome = { readonly ok: true; readonly settlement: Settlement } | { readonly ok: false; readonly key: string };

/** What each holder named by the store-credit tenders holds, never below zero. */
async function storeCreditHeld(db: StatementDriver, tenantId: string, payment: SalePayment, total: Money): Promise<Map<string, Money>> {
  const holders = payment.tenders.flatMap((t) => (t.method === "store_credit" ? (holderOf(t.refNumber) ?? []) : []));
  const held = await readHolders(db, tenantId, total.currency, holders);
  return new Map([...held].map(([key, facts]) => [key, money(Math.max(0, facts.balance), total.currency)]));
}

/**
 * The settlement of the cart's total plus the donation; refused with the first error's key, or
 * "errors.settlementFailed" when an amount would stay on account beside a donation or an "online" tender's
 * order is not paid.
 */
export async function settleSale(
  db: StatementDriver,
  tenantId: string,
  cart: Cart,
  grandTotal: Money,
  payment: SalePayment,
): Promise<SettleOutcome> {
  const donation = payment.donation ?? money(0, cart.currency);
  const total = addMoney(grandTotal, donation);
  const customer = cart.customer
    ? { creditLimit: money(cart.customer.creditLimit, cart.currency), balance: money(cart.customer.balance, cart.currency) }
    : null;
  const settlement = settleTenders({
    total,
    tenders: payment.tenders,
    customer,
    storedValueAvailable: await storeCreditHeld(db, tenantId, payment, total),
  });
  const first = settlement.errors[0];
  if (first !== undefined) return { ok: false, key: SETTLEMENT_ERROR_KEYS[first] };
  if (donation.amount > 0 && settlement.deferredAmount.amount > 0) return { ok: false, key: "errors.settlementFailed" };
  const online = payment.tenders.some((t) => t.method === "online" && t.amount.amount > 0);
  if (online && payment.links?.onlineOrder?.paid !== true) return { ok: false, key: "errors.settlementFailed" };
  return { ok: true, settlement };
}
