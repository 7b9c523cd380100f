import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, Card, FormGrid, Notice, NumberField } from "@wendrilo/ui";
import { formatMinor } from "../../i18n/number-format";
import type { ClosePolicy } from "../../shifts/close-policy";
import type { CloseInput } from "../../shifts/shifts-controller";
import { initialCount, readClose, type PieceDraft } from "./close-model";
import { CloseDialog } from "./close-dialog";
import { MoneyText } from "../../i18n/shown-text";

interface CloseFormProps {
  expected: number;
  heldCarts: number;
  policy: ClosePolicy;
  busy: boolean;
  onClose: (input: CloseInput) => Promise<unknown>;
}

// The count of the drawer at the close, with its optional notes-and-coins breakdown; the close itself is
// confirmed in a dialog that shows the difference and asks for its reason when it is over the limit.
export function CloseForm({ expected, heldCarts, policy, busy, onClose }: CloseFormProps) {
  const { t, i18n } = useTranslation();
  const language = i18n.language;
  const [countText, setCountText] = useState(() => initialCount(expected, policy));
  const [pieces, setPieces] = useState<PieceDraft[]>([]);
  const [submitted, setSubmitted] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const reading = readClose({ countText, pieces, submitted }, expected, policy, heldCarts);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!reading.canSubmit || busy) return;
    setSubmitted(true);
    setConfirming(true);
  };
  const confirm = async (note: string) => {
    setConfirming(false);
    if (reading.counted === null || reading.breakdown === "unreadable") return;
    await onClose({ counted: reading.counted, note, breakdown: reading.breakdown });
  };
  const editPiece = (index: number, patch: Partial<PieceDraft>) => setPieces(pieces.map((p, i) => (i === index ? { ...p, ...patch } : p)));

  return (
    <Card title={t("shifts.close.title")}>
    <form onSubmit={submit}>
      <p data-figure="close-expected">
        {t("shifts.close.expected")}:{" "}
        {reading.showExpected ? <MoneyText minor={expected} /> : <span>{t("shifts.close.hiddenExpected")}</span>}
      </p>
      <FormGrid>
        <NumberField
          label={t("shifts.close.counted")}
          name="counted-cash"
          value={countText}
          onChange={setCountText}
          error={countText !== "" && reading.counted === null ? t("shifts.open.notAmount") : undefined}
        />
      </FormGrid>
      {reading.shownVariance ? (
        <p data-figure="close-variance">
          {t("shifts.close.variance")}: <MoneyText minor={reading.shownVariance.amount} /> ({t(`shifts.close.status.${reading.shownVariance.status}`)})
        </p>
      ) : null}
      <fieldset>
        <legend>{t("shifts.close.breakdown")}</legend>
        {pieces.map((piece, index) => (
          <FormGrid key={index}>
            <NumberField label={t("shifts.close.denomination")} name={`piece-${index}`} value={piece.denomination} onChange={(text) => editPiece(index, { denomination: text })} />
            <NumberField
              label={t("shifts.close.count")}
              name={`piece-count-${index}`}
              inputMode="numeric"
              value={piece.count}
              onChange={(text) => editPiece(index, { count: text })}
            />
            <Actions>
              <Button variant="quiet" onClick={() => setPieces(pieces.filter((_, i) => i !== index))}>
                {t("shifts.close.removePiece")}
              </Button>
            </Actions>
          </FormGrid>
        ))}
        <Actions>
          <Button onClick={() => setPieces([...pieces, { denomination: "", count: "" }])}>{t("shifts.close.addPiece")}</Button>
        </Actions>
        {reading.breakdown === "unreadable" ? (
          <Notice tone="error">{t("shifts.close.breakdownUnreadable")}</Notice>
        ) : reading.breakdownSum !== null ? (
          <p>{t("shifts.close.breakdownSum", { sum: formatMinor(reading.breakdownSum, language) })}</p>
        ) : null}
      </fieldset>
      {heldCarts > 0 ? <Notice tone="error">{`${t("shifts.errors.CART_HELD")} — ${t("shifts.heldCarts", { count: heldCarts })}`}</Notice> : null}
      <Actions>
        <Button type="submit" variant="primary" disabled={!reading.canSubmit || busy}>
          {t("shifts.close.submit")}
        </Button>
      </Actions>
      {confirming && reading.variance ? (
        <CloseDialog
          expected={expected}
          counted={reading.counted ?? 0}
          variance={reading.variance}
          threshold={reading.needsReason ? policy.varianceThreshold : null}
          busy={busy}
          onConfirm={confirm}
          onCancel={() => setConfirming(false)}
        />
      ) : null}
    </form>
    </Card>
  );
}
