import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { fromDrawerByDefault, type ExpenseInput, type ExpensesMessage } from "../../expenses/expenses-controller";
import { RECURRENCES, type Recurrence } from "../../local-db/repository/expenses";
import type { Row } from "../../local-db/statement-driver";
import { minorFromText, textOfMinor } from "../sales/payment-model";
import { PAYMENT_METHODS, enumText } from "../../i18n/enumerations";
import { DateInput } from "@wendrilo/ui";
import { useDayFormat } from "../../i18n/use-day-format";

const text = (value: unknown) => (typeof value === "string" ? value : "");
const METHODS = ["cash", "card", "bank_transfer", "wallet"] as const;

// One expense's fields; a new one paid in cash comes out of this till's drawer unless unticked.
export function ExpenseEditor({ row, busy, onSubmit, onCancel }: {
  row: Row | null;
  busy: boolean;
  onSubmit: (input: ExpenseInput) => Promise<ExpensesMessage>;
  onCancel: () => void;
}) {
  const { t } = useTranslation();
  const dayFormat = useDayFormat();
  const method = text(row?.payment_method) || "cash";
  const [form, setForm] = useState({
    title: text(row?.title),
    amount: Number.isSafeInteger(row?.amount) ? textOfMinor(row!.amount as number) : "",
    category: text(row?.category),
    paymentMethod: method,
    fromDrawer: row === null && fromDrawerByDefault(method),
    date: text(row?.expense_date),
    notes: text(row?.notes),
    recurrence: (RECURRENCES as readonly string[]).includes(text(row?.recurrence_interval)) ? (text(row?.recurrence_interval) as Recurrence) : null,
  });
  const amount = minorFromText(form.amount);
  const ready = form.title.trim() !== "" && amount !== null && amount > 0 && !busy;
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!ready) return;
    const done = await onSubmit({ ...form, amount });
    if (done.kind === "recorded") setForm({ ...form, title: "", amount: "", notes: "" });
  };
  const input = (key: "title" | "amount" | "category" | "notes") => (
    <label className="wn-field">
      {t(`expenses.fields.${key}`)}
      <input
        name={`expense-${key}`}
        value={form[key]}
        dir={key === "amount" ? "ltr" : undefined}
        inputMode={key === "amount" ? "decimal" : undefined}
        maxLength={500}
        onChange={(e) => setForm({ ...form, [key]: e.target.value })}
      />
    </label>
  );
  return (
    <form className="wn-form" aria-labelledby="wn-expense-title" onSubmit={submit} onKeyDown={(e) => e.key === "Escape" && onCancel()}>
      <h2 id="wn-expense-title">{row ? t("expenses.editTitle") : t("expenses.newTitle")}</h2>
      {input("title")}
      {input("amount")}
      {input("category")}
      <label className="wn-field">
        {t("expenses.fields.date")}
        <DateInput format={dayFormat} name="expense-date" value={form.date} onChange={(date) => setForm({ ...form, date })} />
      </label>
      <label className="wn-field">
        {t("expenses.fields.paymentMethod")}
        <select
          name="expense-method"
          value={form.paymentMethod}
          onChange={(e) => setForm({ ...form, paymentMethod: e.target.value, fromDrawer: !row && fromDrawerByDefault(e.target.value) })}
        >
          {METHODS.map((method) => (
            <option key={method} value={method}>{enumText(t, PAYMENT_METHODS, method)}</option>
          ))}
        </select>
      </label>
      {!row && form.paymentMethod === "cash" ? (
        <label className="wn-check">
          <input type="checkbox" name="expense-from-drawer" checked={form.fromDrawer} onChange={(e) => setForm({ ...form, fromDrawer: e.target.checked })} />
          {t("expenses.fromDrawer")}
        </label>
      ) : null}
      <label className="wn-field">
        {t("expenses.fields.recurrence")}
        <select name="expense-recurrence" value={form.recurrence ?? ""} onChange={(e) => setForm({ ...form, recurrence: (e.target.value || null) as Recurrence | null })}>
          <option value="">{t("expenses.recurrence.none")}</option>
          {RECURRENCES.map((recurrence) => (
            <option key={recurrence} value={recurrence}>{t(`expenses.recurrence.${recurrence}`)}</option>
          ))}
        </select>
      </label>
      {input("notes")}
      <div className="wn-actions">
        <button type="submit" className="wn-button wn-primary" disabled={!ready}>{t("expenses.save")}</button>
        {row ? <button type="button" className="wn-button" onClick={onCancel}>{t("expenses.back")}</button> : null}
      </div>
    </form>
  );
}
