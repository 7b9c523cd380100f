import { useRef, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, TextField } from "@wendrilo/ui";
import { logWarning } from "../../common/log";
import { FailureLine } from "../../app/failure-line";
import { MAX_CODE_LENGTH } from "../../sales/gift-card-code";
import type { GiftCard, GiftCardLookup } from "../../sales/gift-card-of";
import { GiftCardFacts, giftCardStatusText } from "./gift-card-facts";
import type { GiftCardOutcome, GiftCardRefusal } from "./gift-card-tender";

interface GiftCardFieldProps {
  lookUp: (code: string) => Promise<GiftCardLookup>;
  /** Takes the card into the payment when it can pay, and answers what became of it. */
  take: (lookup: GiftCardLookup) => GiftCardOutcome;
  onClose: () => void;
}

interface Refused {
  readonly card: GiftCard | null;
  readonly refusal: GiftCardRefusal | "failed";
}

// The payment dialog's gift card field: the cashier types the card's code, or a scanner types it and Enter.
// A card taken closes the field; a refused one stays shown with the reason.
export function GiftCardField({ lookUp, take, onClose }: GiftCardFieldProps) {
  const { t } = useTranslation();
  const [code, setCode] = useState("");
  const [busy, setBusy] = useState(false);
  const [refused, setRefused] = useState<Refused | null>(null);
  // A lookup answered after the code was changed answers a question nobody asks any more.
  const asked = useRef(0);
  const field = useRef<HTMLInputElement>(null);
  // A refused code stays in the field, selected: the next scan replaces it.
  const refuse = (why: Refused) => {
    setRefused(why);
    field.current?.select();
  };

  // The code as the field holds it when Enter comes: a scanner types faster than the screen is drawn.
  const find = (typed: string) => {
    const ask = ++asked.current;
    setBusy(true);
    setRefused(null);
    lookUp(typed)
      .then(
        (lookup) => {
          if (ask !== asked.current) return;
          const outcome = take(lookup);
          if (!outcome.ok) refuse(outcome);
        },
        (error: unknown) => {
          logWarning("could not read the gift card", error);
          if (ask === asked.current) refuse({ card: null, refusal: "failed" });
        },
      )
      .finally(() => ask === asked.current && setBusy(false));
  };
  const keys = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter" && event.key !== "Escape") return;
    // Enter finds the card instead of completing the sale; Escape closes the field, not the dialog.
    event.preventDefault();
    event.stopPropagation();
    if (event.key === "Escape") onClose();
    else if (!busy) find(event.currentTarget.value);
  };
  const refusalText = ({ card, refusal }: Refused) =>
    t(`payment.giftCard.refusals.${refusal}`, {
      max: MAX_CODE_LENGTH,
      status: card ? giftCardStatusText(t, card.status) : "",
      date: card?.expiresOn ?? "",
      currency: card?.currency ?? "",
    });

  return (
    <div className="wn-gift-card" role="group" aria-label={t("payment.giftCard.title")}>
      <TextField
        label={t("payment.giftCard.code")}
        ref={field}
        name="gift-card-code"
        dir="ltr"
        autoComplete="off"
        spellCheck={false}
        autoFocus
        value={code}
        onChange={(text) => {
          asked.current += 1;
          setBusy(false);
          setRefused(null);
          setCode(text);
        }}
        onKeyDown={keys}
      />
      <Actions>
        <Button name="find-gift-card" onClick={() => find(code)} disabled={busy}>
          {t("payment.giftCard.find")}
        </Button>
        <Button onClick={onClose}>{t("payment.giftCard.close")}</Button>
      </Actions>
      {busy ? <p role="status">{t("payment.giftCard.looking")}</p> : null}
      {refused?.card ? <GiftCardFacts card={refused.card} /> : null}
      <FailureLine text={refused ? refusalText(refused) : null} />
    </div>
  );
}
