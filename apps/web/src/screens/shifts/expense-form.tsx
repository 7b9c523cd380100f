import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, Card, FormGrid, Notice, NumberField, TextField } from "@wendrilo/ui";
import { formatMinor } from "../../i18n/number-format";
import type { ExpenseInput } from "../../shifts/shifts-controller";
import { minorFromText } from "../sales/payment-model";

const EMPTY = { title: "", amount: "", category: "", notes: "" };

// A cash expense paid out of the drawer; more than the drawer should hold asks once more first.
export function ExpenseForm({ expected, busy, onRecord }: { expected: number; busy: boolean; onRecord: (expense: ExpenseInput) => Promise<unknown> }) {
  const { t, i18n } = useTranslation();
  const [draft, setDraft] = useState(EMPTY);
  const [confirming, setConfirming] = useState(false);
  const amount = minorFromText(draft.amount);
  const ready = draft.title.trim() !== "" && amount !== null && amount > 0 && !busy;
  const edit = (patch: Partial<typeof EMPTY>) => {
    setDraft({ ...draft, ...patch });
    setConfirming(false);
  };
  const record = async () => {
    if (amount === null) return;
    setConfirming(false);
    await onRecord({ title: draft.title, amount, category: draft.category, notes: draft.notes });
    setDraft(EMPTY);
  };
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!ready) return;
    if (amount > expected && !confirming) setConfirming(true);
    else void record();
  };
  const field = (key: keyof typeof EMPTY, label: string, maxLength: number) => (
    <TextField label={label} name={`expense-${key}`} value={draft[key]} onChange={(text) => edit({ [key]: text })} maxLength={maxLength} />
  );
  return (
    <Card title={t("shifts.expense.title")}>
      <form onSubmit={submit} onKeyDown={(e) => e.key === "Escape" && setConfirming(false)}>
        <FormGrid>
          {field("title", t("shifts.expense.name"), 500)}
          <NumberField label={t("shifts.expense.amount")} name="expense-amount" value={draft.amount} onChange={(text) => edit({ amount: text })} />
          {field("category", t("shifts.expense.category"), 100)}
          {field("notes", t("shifts.expense.notes"), 500)}
        </FormGrid>
        {confirming ? (
          <div role="alertdialog" aria-labelledby="wn-shift-expense-over">
            <Notice tone="warning">
              <p id="wn-shift-expense-over">{t("shifts.expense.overExpected", { expected: formatMinor(expected, i18n.language) })}</p>
            </Notice>
            <Actions>
              <Button type="submit" variant="primary" autoFocus disabled={busy}>
                {t("shifts.expense.confirm")}
              </Button>
              <Button onClick={() => setConfirming(false)}>{t("shifts.expense.back")}</Button>
            </Actions>
          </div>
        ) : (
          <Actions>
            <Button type="submit" disabled={!ready}>
              {t("shifts.expense.submit")}
            </Button>
          </Actions>
        )}
      </form>
    </Card>
  );
}
