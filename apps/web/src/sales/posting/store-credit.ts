// Store-credit tenders name the gift card or customer balance they draw on in their reference.
import type { HolderKind } from "../../local-db/repository/sale-request";
import type { Tender } from "../settlement";

export interface Holder {
  readonly holderKind: HolderKind;
  readonly holderUid: string;
}

const REFERENCE = /^sv:(gift_card|customer):([^:]+):[^:]*$/;

/** The holder behind a store-credit reference "sv:{holderKind}:{holderUid}:{last4}", or null when it names none. */
export function holderOf(refNumber: string | undefined): Holder | null {
  const match = refNumber === undefined ? null : REFERENCE.exec(refNumber);
  return match ? { holderKind: match[1] as HolderKind, holderUid: match[2]! } : null;
}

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
    const key = `${holder.holderKind}:${holder.holderUid}`;
    const entry = grouped.get(key) ?? { ...holder, amount: 0 };
    entry.amount += tender.amount.amount;
    grouped.set(key, entry);
  }
  return [...grouped.values()];
}
