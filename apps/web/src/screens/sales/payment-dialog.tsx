import { useState, type FormEvent, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import type { CartCustomer } from "../../sales/cart";
import type { Money } from "../../common/money";
import { SETTLEMENT_ERROR_KEYS, type TenderMethod } from "../../sales/settlement";
import { formatMinor } from "../../i18n/number-format";
import { MoneyText } from "./money-text";
import { quickCash, readPayment, TENDER_METHODS, textOfMinor, type PaymentReading, type TenderDraft } from "./payment-model";
import { FailureLine } from "../../app/failure-line";

interface PaymentDialogProps {
  total: Money;
  customer: CartCustomer | null;
  busy: boolean;
  refusal: string | null;
  onComplete: (reading: PaymentReading) => void;
  onCancel: () => void;
}

// Tenders for the total: cash first, split over methods, quick cash, the change as it is typed.
export function PaymentDialog({ total, customer, busy, refusal, onComplete, onCancel }: PaymentDialogProps) {
  const { t, i18n } = useTranslation();
  const [drafts, setDrafts] = useState<TenderDraft[]>([{ method: "cash", text: "" }]);
  const [reading, setReading] = useState<PaymentReading>(() => readPayment([], total, customer));

  const change = (next: TenderDraft[]) => {
    setDrafts(next);
    setReading(readPayment(next, total, customer));
  };
  const edit = (index: number, patch: Partial<TenderDraft>) => change(drafts.map((d, i) => (i === index ? { ...d, ...patch } : d)));
  const ready = reading.settlement.ok && !reading.unreadable && reading.tenders.length > 0;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (ready && !busy) onComplete(reading);
  };
  const escape = (event: KeyboardEvent) => {
    if (event.key === "Escape") onCancel();
  };
  const { settlement } = reading;
  const remaining = Math.max(0, settlement.shortfall.amount);

  return (
    <div className="wn-dialog-backdrop">
      <form className="wn-dialog" role="dialog" aria-modal="true" aria-labelledby="wn-payment-title" onSubmit={submit} onKeyDown={escape}>
        <h2 id="wn-payment-title">{t("payment.title")}</h2>
        <p className="wn-due">
          {t("payment.due")}: <MoneyText value={total} language={i18n.language} />
        </p>
        {drafts.map((draft, index) => (
          <div className="wn-tender" key={index}>
            <label>
              {t("payment.method")}
              <select value={draft.method} onChange={(e) => edit(index, { method: e.target.value as TenderMethod })}>
                {TENDER_METHODS.map((method) => (
                  <option key={method} value={method}>
                    {t(`payment.methods.${method}`)}
                  </option>
                ))}
              </select>
            </label>
            <label>
              {t("payment.amount")}
              <input
                name={`tender-${index}`}
                dir="ltr"
                inputMode="decimal"
                autoComplete="off"
                value={draft.text}
                onChange={(e) => edit(index, { text: e.target.value })}
                autoFocus={index === drafts.length - 1}
              />
            </label>
            {drafts.length > 1 ? (
              <button type="button" className="wn-button" onClick={() => change(drafts.filter((_, i) => i !== index))}>
                {t("payment.removeTender")}
              </button>
            ) : null}
          </div>
        ))}
        <div className="wn-actions" role="group" aria-label={t("payment.quickCash")}>
          {quickCash(total.amount).map((minor) => (
            <button key={minor} type="button" className="wn-button" onClick={() => edit(drafts.findIndex((d) => d.method === "cash") === -1 ? 0 : drafts.findIndex((d) => d.method === "cash"), { text: textOfMinor(minor) })}>
              <bdi dir="ltr">{formatMinor(minor, i18n.language)}</bdi>
            </button>
          ))}
          <button type="button" className="wn-button" onClick={() => change([...drafts, { method: "card", text: remaining > 0 ? textOfMinor(remaining) : "" }])}>
            {t("payment.addTender")}
          </button>
        </div>
        <dl className="wn-figures">
          <div className="wn-figure">
            <dt>{t("payment.tendered")}</dt>
            <dd>
              <MoneyText value={settlement.tendered} language={i18n.language} />
            </dd>
          </div>
          <div className="wn-figure" data-figure="change">
            <dt>{t("payment.change")}</dt>
            <dd>
              <MoneyText value={settlement.changeDue} language={i18n.language} />
            </dd>
          </div>
          {remaining > 0 ? (
            <div className="wn-figure">
              <dt>{t("payment.remaining")}</dt>
              <dd>
                <MoneyText value={settlement.shortfall} language={i18n.language} />
              </dd>
            </div>
          ) : null}
        </dl>
        {reading.tenders.length > 0 && !settlement.ok ? (
          <ul className="wn-error" role="alert">
            {settlement.errors.map((error) => (
              <li key={error}>{t(SETTLEMENT_ERROR_KEYS[error])}</li>
            ))}
          </ul>
        ) : null}
        <FailureLine text={refusal} />
        <div className="wn-actions">
          <button type="submit" className="wn-button wn-primary" disabled={!ready || busy}>
            {t("payment.complete")}
          </button>
          <button type="button" className="wn-button" onClick={onCancel}>
            {t("payment.cancel")}
          </button>
        </div>
      </form>
    </div>
  );
}
