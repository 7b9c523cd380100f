import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, DateField, FormGrid, NumberField, SelectField, TextField } from "@wendrilo/ui";
import { useDayFormat } from "../../i18n/use-day-format";
import { typedQty } from "../purchases/typed-number";

const REASONS = ["count", "damaged", "lost", "found", "other"] as const;

// A product's stock changed by hand: by how much (a loss is negative), why, and a note.
export function AdjustForm({ onSubmit, onInvalid }: { onSubmit: (delta: number, reason: string, notes: string) => void; onInvalid: () => void }) {
  const { t } = useTranslation();
  const [delta, setDelta] = useState("");
  const [reason, setReason] = useState<string>("count");
  const [notes, setNotes] = useState("");
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const qty = typedQty(delta);
    if (qty === null || qty === 0) return onInvalid();
    onSubmit(qty, reason, notes);
    setDelta("");
    setNotes("");
  };
  return (
    <form onSubmit={submit} aria-label={t("stock.adjust.title")}>
      <FormGrid>
        <NumberField label={t("stock.adjust.delta")} name="adjust-delta" value={delta} onChange={setDelta} />
        <SelectField label={t("stock.adjust.reason")} name="adjust-reason" value={reason} onChange={setReason}>
          {REASONS.map((r) => (
            <option key={r} value={r}>
              {t(`stock.reasons.${r}`)}
            </option>
          ))}
        </SelectField>
        <TextField label={t("stock.notes")} name="adjust-notes" value={notes} onChange={setNotes} />
      </FormGrid>
      <Actions>
        <Button type="submit" variant="primary">
          {t("stock.adjust.submit")}
        </Button>
      </Actions>
    </form>
  );
}

// Stock that has no batch yet put into one, with its number and expiry.
export function OpenBatchForm({ onSubmit, onInvalid }: {
  onSubmit: (request: { qty: number; batchNumber: string; expiryDate: string; fromUnbatchedStock: boolean }) => void;
  onInvalid: () => void;
}) {
  const { t } = useTranslation();
  const dayFormat = useDayFormat();
  const [qty, setQty] = useState("");
  const [number, setNumber] = useState("");
  const [expiry, setExpiry] = useState("");
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const value = typedQty(qty);
    if (value === null || value <= 0) return onInvalid();
    onSubmit({ qty: value, batchNumber: number, expiryDate: expiry, fromUnbatchedStock: true });
  };
  return (
    <form onSubmit={submit} aria-label={t("stock.openBatch")}>
      <FormGrid>
        <NumberField label={t("stock.qty")} name="batch-qty" value={qty} onChange={setQty} />
        <TextField label={t("stock.batchNumber")} name="batch-number" dir="ltr" value={number} onChange={setNumber} />
        <DateField label={t("stock.expiry")} name="batch-expiry" format={dayFormat} value={expiry} onChange={setExpiry} />
      </FormGrid>
      <Actions>
        <Button type="submit">{t("stock.openBatch")}</Button>
      </Actions>
    </form>
  );
}
