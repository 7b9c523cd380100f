// The store-credit tenders of a sale as redemptions, one per holder their references name.
import type { Tender } from "../settlement";
import { holderOf, keyOfHolder, type Holder } from "../stored-value-reference";

/**
 * The store-credit tenders grouped per holder in order of first use, or null when one of them names no
 * holder (nothing can vouch for it then).
 */
export function redemptionsOf(tenders: readonly Tender[]): (Holder & { amount: number })[] | null {
  const grouped = new Map<string, Holder & { amount: number }>();
  for (const tender of tenders) {
    if (tender.method !== "store_credit") continue;
    const holder = holderOf(tender.refNumber);
    if (holder === null) return null;
    const key = keyOfHolder(holder);
    const entry = grouped.get(key) ?? { ...holder, amount: 0 };
    entry.amount += tender.amount.amount;
    grouped.set(key, entry);
  }
  return [...grouped.values()];
}
