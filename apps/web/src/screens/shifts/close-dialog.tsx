import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, Field, ModalDialog, Notice } from "@wendrilo/ui";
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
  // A form of its own inside the close form's tree would nest forms; the dialog confirms by its own button.
  return (
    <ModalDialog title={t("shifts.close.confirmTitle")} titleId="wn-shift-confirm-title" onClose={onCancel}>
      <dl className="wn-figures">
        <div className="wn-figure" data-figure="confirm-expected">
          <dt>{t("shifts.close.expected")}</dt>
          <dd>
            <MoneyText minor={expected} />
          </dd>
        </div>
        <div className="wn-figure" data-figure="confirm-counted">
          <dt>{t("shifts.close.counted")}</dt>
          <dd>
            <MoneyText minor={counted} />
          </dd>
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
          <Notice tone="warning">{t("shifts.close.overLimit", { threshold: formatMinor(threshold, language) })}</Notice>
          <Field label={t("shifts.close.reason")}>
            {(ids) => <textarea {...ids} name="variance-note" autoFocus maxLength={MAX_REASON} value={note} onChange={(e) => setNote(e.target.value)} />}
          </Field>
        </>
      ) : null}
      <Actions>
        <Button variant="primary" autoFocus={!needsReason} disabled={!ready} onClick={confirm}>
          {t("shifts.close.confirm")}
        </Button>
        <Button onClick={onCancel}>{t("shifts.close.back")}</Button>
      </Actions>
    </ModalDialog>
  );
}
