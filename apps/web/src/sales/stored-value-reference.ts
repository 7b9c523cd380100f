// Store-credit tenders name the gift card or customer balance they draw on in their reference,
// "sv:{holderKind}:{holderUid}:{last4}"; posting redeems from the holder it names.
import { holderKey } from "../local-db/repository/sale-reads";
import type { HolderKind } from "../local-db/repository/sale-request";

export interface Holder {
  readonly holderKind: HolderKind;
  readonly holderUid: string;
}

const REFERENCE = /^sv:(gift_card|customer):([^:]+):[^:]*$/;

/** The holder behind a store-credit reference, or null when it names none. */
export function holderOf(refNumber: string | undefined): Holder | null {
  const match = refNumber === undefined ? null : REFERENCE.exec(refNumber);
  return match ? { holderKind: match[1] as HolderKind, holderUid: match[2]! } : null;
}

/** The reference of a holder, or null when its uid or last four cannot stand inside one. */
export function storedValueReference(holder: Holder, last4: string): string | null {
  const refNumber = `sv:${holder.holderKind}:${holder.holderUid}:${last4}`;
  return holderOf(refNumber)?.holderUid === holder.holderUid ? refNumber : null;
}

/** The key the holder's balance is kept under, as `readHolders` keys it. */
export const keyOfHolder = (holder: Holder): string => holderKey(holder.holderKind, holder.holderUid);
