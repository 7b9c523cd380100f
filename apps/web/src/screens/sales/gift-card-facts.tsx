import { useTranslation } from "react-i18next";
import type { TFunction } from "i18next";
import type { GiftCard } from "../../sales/gift-card-of";
import { MoneyText } from "../../i18n/shown-text";
import { GIFT_CARD_STATUSES, enumText } from "../../i18n/enumerations";

/** A card's status in the interface language. */
export const giftCardStatusText = (t: TFunction, status: string): string => enumText(t, GIFT_CARD_STATUSES, status);

// What the cashier is shown of a gift card: its last four digits, its status and its balance, never its code.
export function GiftCardFacts({ card }: { card: GiftCard }) {
  const { t } = useTranslation();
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
          <MoneyText minor={card.balance.amount} />
        </dd>
      </div>
    </dl>
  );
}
