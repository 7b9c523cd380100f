import { useTranslation } from "react-i18next";
import type { TFunction } from "i18next";
import type { GiftCard } from "../../sales/gift-card-of";
import { MoneyText } from "./money-text";

const NAMED_STATUSES = ["active", "blocked", "cancelled"];

/** A card's status in the interface language; one the till has no name for is shown as the card has it. */
export const giftCardStatusText = (t: TFunction, status: string): string =>
  NAMED_STATUSES.includes(status) ? t(`payment.giftCard.statuses.${status}`) : status;

// What the cashier is shown of a gift card: its last four digits, its status and its balance, never its code.
export function GiftCardFacts({ card }: { card: GiftCard }) {
  const { t, i18n } = useTranslation();
  return (
    <dl className="wn-gift-card-facts" data-gift-card={card.last4}>
      <div>
        <dt>{t("payment.giftCard.number")}</dt>
        <dd>
          <bdi dir="ltr">•••• {card.last4}</bdi>
        </dd>
      </div>
      <div>
        <dt>{t("payment.giftCard.status")}</dt>
        <dd>{giftCardStatusText(t, card.status)}</dd>
      </div>
      <div>
        <dt>{t("payment.giftCard.balance")}</dt>
        <dd>
          <MoneyText value={card.balance} language={i18n.language} />
        </dd>
      </div>
    </dl>
  );
}
