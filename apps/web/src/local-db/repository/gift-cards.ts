// Gift cards as the till meets them: found by the hash of their code, and whether one may pay on a day.
import type { StatementDriver } from "../statement-driver";

export interface GiftCardRecord {
  readonly uid: string;
  readonly last4: string;
  readonly currency: string;
  readonly status: string;
  /** The last day it may pay, YYYY-MM-DD; null when it never expires. */
  readonly expiresOn: string | null;
}

const text = (value: unknown): value is string => typeof value === "string";

/** The shop's live card with that code hash, or null; a row that cannot be a card is refused with a RangeError. */
export async function findGiftCardByHash(db: StatementDriver, tenantId: string, codeHash: string): Promise<GiftCardRecord | null> {
  const row = await db.get(
    `SELECT "uid", "last4", "currency", "status", "expires_on" FROM "gift_cards" ` +
      `WHERE "tenant_id" = ? AND "code_hash" = ? AND "deleted_at" IS NULL`,
    [tenantId, codeHash],
  );
  if (row === undefined) return null;
  const { uid, last4, currency, status, expires_on: expiresOn } = row;
  if (!text(uid) || uid === "" || !text(last4) || !text(currency) || !text(status) || !(expiresOn === null || text(expiresOn))) {
    throw new RangeError(`gift card ${JSON.stringify(uid)} is not a readable card`);
  }
  return { uid, last4, currency, status, expiresOn };
}

/** Why the card cannot pay on the day ("expired", or its status when that is not "active"); null when it can. */
export function unusableState(card: { readonly status: string; readonly expiresOn: string | null }, day: string): string | null {
  if (card.status !== "active") return card.status;
  return card.expiresOn !== null && card.expiresOn < day ? "expired" : null;
}
