// A gift card at the till, found by the code the cashier types or scans: the card, what its stored-value
// ledger holds in the sale's currency, and the reference its store-credit tender carries.
import { findGiftCardByHash, type GiftCardRecord } from "../local-db/repository/gift-cards";
import { readHolders } from "../local-db/repository/sale-reads";
import type { StatementDriver } from "../local-db/statement-driver";
import { money, type Currency, type Money } from "../common/money";
import { hashOfTypedCode, type CodeRefusal } from "./gift-card-code";
import { keyOfHolder, storedValueReference } from "./stored-value-reference";

export interface GiftCard extends GiftCardRecord {
  /** The sum of its ledger's deltas in the sale's currency; below zero when the ledger says so. */
  readonly balance: Money;
  /** "sv:gift_card:{uid}:{last4}". */
  readonly refNumber: string;
}

export type GiftCardLookup = { readonly found: GiftCard } | { readonly refusal: CodeRefusal | "notFound" };

/** Rejects when the database cannot be read or the card's row cannot name it in a reference. */
export async function findGiftCard(db: StatementDriver, tenantId: string, typed: string, currency: Currency): Promise<GiftCardLookup> {
  const hashed = await hashOfTypedCode(typed);
  if (!hashed.ok) return { refusal: hashed.refusal };
  const card = await findGiftCardByHash(db, tenantId, hashed.hash);
  if (card === null) return { refusal: "notFound" };
  const holder = { holderKind: "gift_card", holderUid: card.uid } as const;
  const refNumber = storedValueReference(holder, card.last4);
  if (refNumber === null) throw new RangeError(`gift card ${card.uid} cannot be named in a tender's reference`);
  const held = await readHolders(db, tenantId, currency, [holder]);
  const balance = held.get(keyOfHolder(holder))?.balance ?? 0;
  return { found: { ...card, balance: money(balance, currency), refNumber } };
}
