// Settling the tenders of a sale before it is posted, with the store credit its references can vouch for.
import { readHolders } from "../../local-db/repository/sale-reads";
import type { StatementDriver } from "../../local-db/statement-driver";
import type { Cart } from "../cart";
import { addMoney, money, type Money } from "../../common/money";
import { SETTLEMENT_ERROR_KEYS, settleTenders, type Settlement } from "../settlement";
import type { SalePayment } from "../selling-state";
import { redemptionsOf } from "./store-credit";

export type SettleOutcome = { readonly ok: true; readonly settlement: Settlement } | { readonly ok: false; readonly key: string };

/** What the holders named by the store-credit tenders hold, or null when a tender names none. */
async function storeCreditAvailable(db: StatementDriver, tenantId: string, payment: SalePayment, total: Money): Promise<Money | null> {
  const redemptions = redemptionsOf(payment.tenders);
  if (redemptions === null) return null;
  if (redemptions.length === 0) return money(0, total.currency);
  const held = await readHolders(db, tenantId, total.currency, redemptions);
  const sum = [...held.values()].reduce((all, facts) => all + Math.max(0, facts.balance), 0);
  return money(sum, total.currency);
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
    storedValueAvailable: await storeCreditAvailable(db, tenantId, payment, total),
  });
  const first = settlement.errors[0];
  if (first !== undefined) return { ok: false, key: SETTLEMENT_ERROR_KEYS[first] };
  if (donation.amount > 0 && settlement.deferredAmount.amount > 0) return { ok: false, key: "errors.settlementFailed" };
  const online = payment.tenders.some((t) => t.method === "online" && t.amount.amount > 0);
  if (online && payment.links?.onlineOrder?.paid !== true) return { ok: false, key: "errors.settlementFailed" };
  return { ok: true, settlement };
}
