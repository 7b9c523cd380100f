// The chosen customer's store credit while the payment dialog is open; null until it is read, and when it
// cannot be (the dialog then offers no store credit).
import { useEffect, useState } from "react";
import { logWarning } from "../../common/log";
import type { StatementDriver } from "../../local-db/statement-driver";
import type { CartCustomer } from "../../sales/cart";
import type { Currency } from "../../common/money";
import { loadStoreCredit, type StoreCredit } from "../../sales/store-credit-of";

export function useStoreCredit(
  db: StatementDriver,
  tenantId: string,
  customer: CartCustomer | null,
  currency: Currency,
): StoreCredit | null {
  const [credit, setCredit] = useState<StoreCredit | null>(null);
  useEffect(() => {
    setCredit(null);
    if (customer === null) return;
    let live = true;
    loadStoreCredit(db, tenantId, customer, currency).then(
      (read) => live && setCredit(read),
      (error: unknown) => logWarning("could not read the customer's store credit", error),
    );
    return () => {
      live = false;
    };
  }, [db, tenantId, customer, currency]);
  return credit;
}
