import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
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
  const field = (key: keyof typeof EMPTY, label: string, more: { dir?: string; inputMode?: "decimal"; maxLength?: number } = {}) => (
    <label className="wn-field">
      {label}
      <input name={`expense-${key}`} value={draft[key]} onChange={(e) => edit({ [key]: e.target.value })} {...more} />
    </label>
  );
  return (
    <form className="wn-form" aria-labelledby="wn-shift-expense-title" onSubmit={submit} onKeyDown={(e) => e.key === "Escape" && setConfirming(false)}>
      <h2 id="wn-shift-expense-title">{t("shifts.expense.title")}</h2>
      {field("title", t("shifts.expense.name"), { maxLength: 500 })}
      {field("amount", t("shifts.expense.amount"), { dir: "ltr", inputMode: "decimal" })}
      {field("category", t("shifts.expense.category"), { maxLength: 100 })}
      {field("notes", t("shifts.expense.notes"), { maxLength: 500 })}
      {confirming ? (
        <div role="alertdialog" aria-labelledby="wn-shift-expense-over" className="wn-notice">
          <p id="wn-shift-expense-over">{t("shifts.expense.overExpected", { expected: formatMinor(expected, i18n.language) })}</p>
          <div className="wn-actions">
            <button type="submit" className="wn-button wn-primary" autoFocus disabled={busy}>
              {t("shifts.expense.confirm")}
            </button>
            <button type="button" className="wn-button" onClick={() => setConfirming(false)}>
              {t("shifts.expense.back")}
            </button>
          </div>
        </div>
      ) : (
        <button type="submit" className="wn-button" disabled={!ready}>
          {t("shifts.expense.submit")}
        </button>
      )}
    </form>
  );
}
