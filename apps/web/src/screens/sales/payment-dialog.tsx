import { useEffect, useRef, useState, type KeyboardEvent, type RefObject } from "react";
import { Actions, Button, Checkbox, Keypad, ModalDialog, Notice, NumberField, SelectField, keypadEntry, type KeypadKey } from "@wendrilo/ui";
import { useTranslation } from "react-i18next";
import type { Money } from "../../common/money";
import { SETTLEMENT_ERROR_KEYS, type TenderMethod } from "../../sales/settlement";
import { formatMinor } from "../../i18n/number-format";
import { MoneyText } from "../../i18n/shown-text";
import {
  firstDrafts,
  payable,
  quickCash,
  readPayment,
  stillDue,
  tenderMethods,
  textOfMinor,
  type PaymentReading,
  type PaymentTerms,
  type TenderDraft,
} from "./payment-model";
import { FailureLine } from "../../app/failure-line";
import { localDate } from "../../common/local-date";
import type { GiftCardLookup } from "../../sales/gift-card-of";
import { GiftCardFacts } from "./gift-card-facts";
import { GiftCardField } from "./gift-card-field";
import { takeGiftCard, type GiftCardOutcome } from "./gift-card-tender";

/** The round-up the shop offers on this total, with its charity's name in the interface language. */
export interface RoundUpOffer {
  readonly amount: Money;
  readonly charity: string;
}

interface PaymentDialogProps {
  /** The sale's terms without the round-up, which the customer chooses here. */
  terms: Omit<PaymentTerms, "donation">;
  roundUp: RoundUpOffer | null;
  busy: boolean;
  refusal: string | null;
  /** The card of a code as typed or scanned, in the sale's currency. */
  lookUpGiftCard: (code: string) => Promise<GiftCardLookup>;
  onComplete: (reading: PaymentReading) => void;
  onCancel: () => void;
  /** The field that has the keyboard again once the dialog has gone. */
  returnFocus: RefObject<HTMLElement | null>;
}

const AMOUNT_LIMITS = { decimals: 2, maxLength: 12 };

// Tenders for the total: cash first, split over methods, quick cash, store credit, gift cards (F8), the
// round-up for charity, the keypad, the change as it is typed; the amount due and the change in large type.
export function PaymentDialog({ terms: base, roundUp, busy, refusal, lookUpGiftCard, onComplete, onCancel, returnFocus }: PaymentDialogProps) {
  const { t, i18n } = useTranslation();
  const [drafts, setDrafts] = useState<TenderDraft[]>(() => firstDrafts(base));
  const [donate, setDonate] = useState(false);
  const termsOf = (withDonation: boolean): PaymentTerms => ({ ...base, donation: withDonation && roundUp ? roundUp.amount : null });
  const [reading, setReading] = useState<PaymentReading>(() => readPayment(drafts, termsOf(false)));
  // The customer's store credit is read after the dialog opens: the figures follow it.
  const { storeCredit } = base;
  useEffect(() => setReading(readPayment(drafts, termsOf(donate))), [storeCredit]);

  const form = useRef<HTMLDivElement>(null);
  const [giftCardOpen, setGiftCardOpen] = useState(false);
  // The tender whose amount takes the focus once it is drawn, selected so that the cashier may type another.
  const [focusTender, setFocusTender] = useState<number | null>(null);
  useEffect(() => {
    if (focusTender === null) return;
    const amount = form.current?.querySelector<HTMLInputElement>(`[name="tender-${focusTender}"]`);
    amount?.focus();
    amount?.select();
    setFocusTender(null);
  }, [focusTender]);

  const change = (next: TenderDraft[], withDonation = donate) => {
    setDrafts(next);
    setDonate(withDonation);
    setReading(readPayment(next, termsOf(withDonation)));
  };
  const edit = (index: number, patch: Partial<TenderDraft>) => change(drafts.map((d, i) => (i === index ? { ...d, ...patch } : d)));
  const ready = payable(reading);
  const methods = tenderMethods({ ...base, donation: null });
  const cashIndex = Math.max(0, drafts.findIndex((d) => d.method === "cash"));
  // Store credit pays what is still due, at most what the customer holds.
  const payByStoreCredit = (credit: Money) => {
    const others = drafts.filter((d) => d.method !== "store_credit" || d.giftCard);
    const amount = Math.min(credit.amount, stillDue(others, termsOf(donate)));
    change([...others, { method: "store_credit", text: textOfMinor(amount) }]);
  };

  // A card is found after an await: it is taken into the tenders as they are then.
  const latest = useRef({ drafts, donate, termsOf });
  latest.current = { drafts, donate, termsOf };
  const takeCard = (lookup: GiftCardLookup): GiftCardOutcome => {
    const now = latest.current;
    const outcome = takeGiftCard(now.drafts, lookup, now.termsOf(now.donate), localDate());
    if (outcome.ok) {
      change(outcome.drafts, now.donate);
      setGiftCardOpen(false);
      setFocusTender(outcome.drafts.length - 1);
    }
    return outcome;
  };
  // Closed, the field hands the focus back to the tenders so that the dialog's keys still reach it.
  const closeGiftCard = () => {
    setGiftCardOpen(false);
    setFocusTender(drafts.length - 1);
  };
  const openGiftCard = () => {
    setGiftCardOpen(true);
    const field = form.current?.querySelector<HTMLInputElement>('[name="gift-card-code"]');
    field?.focus();
    field?.select();
  };

  const submit = () => {
    if (ready && !busy) onComplete(reading);
  };
  const keys = (event: KeyboardEvent) => {
    if (event.key !== "F8") return;
    event.preventDefault();
    openGiftCard();
  };
  // The keypad types into the amount last in use, cash when none has been.
  const [keyed, setKeyed] = useState<number | null>(null);
  const keypad = (key: KeypadKey) => {
    const index = keyed !== null && keyed < drafts.length ? keyed : cashIndex;
    const draft = drafts[index];
    if (draft) edit(index, { text: keypadEntry(draft.text, key, AMOUNT_LIMITS) });
  };
  const { settlement } = reading;
  const remaining = Math.max(0, settlement.shortfall.amount);

  return (
    <ModalDialog
      title={t("payment.title")}
      titleId="wn-payment-title"
      className="wn-payment"
      onClose={onCancel}
      onConfirm={submit}
      onKeyDown={keys}
      returnFocus={returnFocus}
    >
      <div className="wn-payment-grid" ref={form}>
        <div className="wn-payment-tenders">
        <p className="wn-due" data-figure="due">
          <span>{t("payment.due")}</span> <MoneyText minor={reading.due.amount} />
        </p>
        {roundUp ? (
          <Checkbox
            className="wn-round-up"
            name="round-up"
            label={t("payment.roundUp", { amount: formatMinor(roundUp.amount.amount, i18n.language), charity: roundUp.charity })}
            checked={donate}
            onChange={(checked) => change(drafts, checked)}
          />
        ) : null}
        {drafts.map((draft, index) => (
          <div className="wn-tender" key={index}>
            {draft.giftCard ? (
              <div className="wn-tender-card">
                {t("payment.giftCard.title")}
                <GiftCardFacts card={draft.giftCard} />
              </div>
            ) : (
              <SelectField label={t("payment.method")} value={draft.method} onChange={(method) => edit(index, { method: method as TenderMethod })}>
                {(methods.includes(draft.method) ? methods : [...methods, draft.method]).map((method) => (
                  <option key={method} value={method}>
                    {t(`payment.methods.${method}`)}
                  </option>
                ))}
              </SelectField>
            )}
            <NumberField
              label={t("payment.amount")}
              name={`tender-${index}`}
              className="wn-amount"
              large
              value={draft.text}
              onFocus={() => setKeyed(index)}
              onChange={(text) => edit(index, { text })}
              autoFocus={index === drafts.length - 1}
            />
            {drafts.length > 1 ? (
              <Button variant="quiet" onClick={() => change(drafts.filter((_, i) => i !== index))}>
                {t("payment.removeTender")}
              </Button>
            ) : null}
          </div>
        ))}
        <Actions role="group" aria-label={t("payment.quickCash")}>
          {quickCash(reading.due.amount).map((minor) => (
            <Button key={minor} large onClick={() => edit(cashIndex, { text: textOfMinor(minor) })}>
              <bdi dir="ltr">{formatMinor(minor, i18n.language)}</bdi>
            </Button>
          ))}
          {storeCredit && storeCredit.available.amount > 0 ? (
            <Button name="store-credit" onClick={() => payByStoreCredit(storeCredit.available)}>
              {t("payment.useStoreCredit", { amount: formatMinor(storeCredit.available.amount, i18n.language) })}
            </Button>
          ) : null}
          <Button name="gift-card" onClick={openGiftCard}>
            {t("payment.giftCard.title")} (F8)
          </Button>
          <Button onClick={() => change([...drafts, { method: "card", text: remaining > 0 ? textOfMinor(remaining) : "" }])}>{t("payment.addTender")}</Button>
        </Actions>
        {giftCardOpen ? <GiftCardField lookUp={lookUpGiftCard} take={takeCard} onClose={closeGiftCard} /> : null}
        </div>
        <div className="wn-payment-side">
        <dl className="wn-figures wn-payment-figures">
          <div className="wn-figure">
            <dt>{t("payment.tendered")}</dt>
            <dd>
              <MoneyText minor={settlement.tendered.amount} />
            </dd>
          </div>
          <div className="wn-figure wn-change-figure" data-figure="change">
            <dt>{t("payment.change")}</dt>
            <dd>
              <MoneyText minor={settlement.changeDue.amount} />
            </dd>
          </div>
          {remaining > 0 ? (
            <div className="wn-figure">
              <dt>{t("payment.remaining")}</dt>
              <dd>
                <MoneyText minor={settlement.shortfall.amount} />
              </dd>
            </div>
          ) : null}
        </dl>
        {reading.tenders.length > 0 && (!settlement.ok || reading.broken.length > 0) ? (
          <Notice tone="error">
            <ul>
              {settlement.errors.map((error) => (
                <li key={error}>{t(SETTLEMENT_ERROR_KEYS[error])}</li>
              ))}
              {reading.broken.map((rule) => (
                <li key={rule}>{t(`payment.errors.${rule}`)}</li>
              ))}
            </ul>
          </Notice>
        ) : null}
        <FailureLine text={refusal} />
        <Keypad
          onKey={keypad}
          labels={{ keypad: t("payment.keypad"), back: t("payment.keypadBack"), clear: t("payment.keypadClear") }}
          disabled={busy}
        />
        <div className="wn-actions">
          <Button type="submit" variant="primary" large disabled={!ready || busy}>
            {t("payment.complete")}
          </Button>
          <Button large onClick={onCancel}>
            {t("payment.cancel")}
          </Button>
        </div>
        </div>
      </div>
    </ModalDialog>
  );
}
