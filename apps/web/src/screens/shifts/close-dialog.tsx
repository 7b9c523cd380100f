import { useState, type FormEvent, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { formatMinor } from "../../i18n/number-format";
import type { Variance } from "../../shifts/close-policy";
import { MoneyText } from "../../i18n/shown-text";

const MAX_REASON = 500;

interface CloseDialogProps {
  expected: number;
  counted: number;
  variance: Variance;
  /** The shop's limit when the difference is over it: the reason is then asked for. */
  threshold: number | null;
  busy: boolean;
  onConfirm: (note: string) => void;
  onCancel: () => void;
}

export function CloseDialog({ expected, counted, variance, threshold, busy, onConfirm, onCancel }: CloseDialogProps) {
  const { t, i18n } = useTranslation();
  const language = i18n.language;
  const [note, setNote] = useState("");
  const needsReason = threshold !== null;
  const ready = !busy && (!needsReason || note.trim() !== "");
  const confirm = (event: FormEvent) => {
    event.preventDefault();
    event.stopPropagation();
    if (ready) onConfirm(note);
  };
  const escape = (event: KeyboardEvent) => {
    if (event.key === "Escape") onCancel();
  };
  // A form of its own inside the close form's tree would nest forms; the dialog submits by its own handler.
  return (
    <div className="wn-dialog-backdrop">
      <div className="wn-dialog" role="dialog" aria-modal="true" aria-labelledby="wn-shift-confirm-title" onKeyDown={escape}>
        <h2 id="wn-shift-confirm-title">{t("shifts.close.confirmTitle")}</h2>
        <dl className="wn-figures">
          <div className="wn-figure" data-figure="confirm-expected">
            <dt>{t("shifts.close.expected")}</dt>
            <dd><MoneyText minor={expected} /></dd>
          </div>
          <div className="wn-figure" data-figure="confirm-counted">
            <dt>{t("shifts.close.counted")}</dt>
            <dd><MoneyText minor={counted} /></dd>
          </div>
          <div className="wn-figure" data-figure="confirm-variance">
            <dt>{t("shifts.close.variance")}</dt>
            <dd>
              <MoneyText minor={variance.amount} /> ({t(`shifts.close.status.${variance.status}`)})
            </dd>
          </div>
        </dl>
        {needsReason ? (
          <>
            <p>{t("shifts.close.overLimit", { threshold: formatMinor(threshold, language) })}</p>
            <label className="wn-field">
              {t("shifts.close.reason")}
              <textarea name="variance-note" autoFocus maxLength={MAX_REASON} value={note} onChange={(e) => setNote(e.target.value)} />
            </label>
          </>
        ) : null}
        <div className="wn-actions">
          <button type="button" className="wn-button wn-primary" autoFocus={!needsReason} disabled={!ready} onClick={confirm}>
            {t("shifts.close.confirm")}
          </button>
          <button type="button" className="wn-button" onClick={onCancel}>
            {t("shifts.close.back")}
          </button>
        </div>
      </div>
    </div>
  );
}
