// A gift card found in the payment dialog becomes a store-credit tender for what it can pay: at most its
// balance and what is still due. A card that cannot pay today is refused with the reason the cashier reads.
import type { CodeRefusal } from "../../sales/gift-card-code";
import type { GiftCard, GiftCardLookup } from "../../sales/gift-card-of";
import { unusableState } from "../../local-db/repository/gift-cards";
import { stillDue, textOfMinor, type PaymentTerms, type TenderDraft } from "./payment-model";

/** Each shown by "payment.giftCard.refusals.{refusal}". */
export type GiftCardRefusal = CodeRefusal | "notFound" | "notUsable" | "expired" | "otherCurrency" | "noBalance" | "nothingDue";

export type GiftCardOutcome =
  | { readonly ok: true; readonly card: GiftCard; readonly drafts: TenderDraft[] }
  | { readonly ok: false; readonly card: GiftCard | null; readonly refusal: GiftCardRefusal };

/**
 * The drafts with the found card's tender added; a card already taken is taken again for what is due now.
 * `today` is the till's calendar day, YYYY-MM-DD.
 */
export function takeGiftCard(drafts: readonly TenderDraft[], lookup: GiftCardLookup, terms: PaymentTerms, today: string): GiftCardOutcome {
  if ("refusal" in lookup) return { ok: false, card: null, refusal: lookup.refusal };
  const card = lookup.found;
  const refuse = (refusal: GiftCardRefusal): GiftCardOutcome => ({ ok: false, card, refusal });
  const state = unusableState(card, today);
  if (state === "expired") return refuse("expired");
  if (state !== null) return refuse("notUsable");
  if (card.currency !== terms.total.currency) return refuse("otherCurrency");
  if (card.balance.amount <= 0) return refuse("noBalance");
  const others = drafts.filter((draft) => draft.giftCard?.uid !== card.uid);
  const due = stillDue(others, terms);
  if (due === 0) return refuse("nothingDue");
  const amount = Math.min(card.balance.amount, due);
  return { ok: true, card, drafts: [...others, { method: "store_credit", text: textOfMinor(amount), giftCard: card }] };
}
