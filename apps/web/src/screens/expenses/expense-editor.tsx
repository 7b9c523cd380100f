import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, Checkbox, DateField, FormGrid, ModalDialog, MoneyField, SelectField, TextField } from "@wendrilo/ui";
import { fromDrawerByDefault, type ExpenseInput, type ExpensesMessage } from "../../expenses/expenses-controller";
import { PAYMENT_METHODS, enumText } from "../../i18n/enumerations";
import { language, normaliseLanguage } from "../../i18n/languages";
import { useDayFormat } from "../../i18n/use-day-format";
import { RECURRENCES, type Recurrence } from "../../local-db/repository/expenses";
import type { Row } from "../../local-db/statement-driver";

const text = (value: unknown) => (typeof value === "string" ? value : "");
const METHODS = ["cash", "card", "bank_transfer", "wallet"] as const;

// One expense's fields in a dialog; a new one paid in cash comes out of this till's drawer unless unticked.
export function ExpenseEditor({ row, busy, onSubmit, onCancel }: {
  row: Row | null;
  busy: boolean;
  onSubmit: (input: ExpenseInput) => Promise<ExpensesMessage>;
  onCancel: () => void;
}) {
  const { t, i18n } = useTranslation();
  const dayFormat = useDayFormat();
  const locale = language(normaliseLanguage(i18n.language)).numberLocale;
  const method = text(row?.payment_method) || "cash";
  const [form, setForm] = useState({
    title: text(row?.title),
    amount: Number.isSafeInteger(row?.amount) ? (row!.amount as number) : null,
    category: text(row?.category),
    paymentMethod: method,
    fromDrawer: row === null && fromDrawerByDefault(method),
    date: text(row?.expense_date),
    notes: text(row?.notes),
    recurrence: (RECURRENCES as readonly string[]).includes(text(row?.recurrence_interval)) ? (text(row?.recurrence_interval) as Recurrence) : null,
  });
  const ready = form.title.trim() !== "" && form.amount !== null && form.amount > 0 && !busy;
  const submit = () => {
    if (ready) void onSubmit({ ...form, amount: form.amount! });
  };
  const line = (key: "title" | "category" | "notes") => (
    <TextField
      label={t(`expenses.fields.${key}`)}
      name={`expense-${key}`}
      value={form[key]}
      maxLength={500}
      className={key === "notes" ? "wn-wide" : undefined}
      onChange={(value) => setForm({ ...form, [key]: value })}
    />
  );
  return (
    <ModalDialog title={row ? t("expenses.editTitle") : t("expenses.newTitle")} titleId="wn-expense-title" onClose={onCancel} onConfirm={submit}>
      <FormGrid>
        {line("title")}
        <MoneyField invalidText={t("app.notAnAmount")} label={t("expenses.fields.amount")} name="expense-amount" locale={locale} value={form.amount} onChange={(amount) => setForm({ ...form, amount })} />
        {line("category")}
        <DateField label={t("expenses.fields.date")} format={dayFormat} name="expense-date" value={form.date} onChange={(date) => setForm({ ...form, date })} />
        <SelectField
          label={t("expenses.fields.paymentMethod")}
          name="expense-method"
          value={form.paymentMethod}
          onChange={(paymentMethod) => setForm({ ...form, paymentMethod, fromDrawer: !row && fromDrawerByDefault(paymentMethod) })}
        >
          {METHODS.map((method) => (
            <option key={method} value={method}>
              {enumText(t, PAYMENT_METHODS, method)}
            </option>
          ))}
        </SelectField>
        <SelectField label={t("expenses.fields.recurrence")} name="expense-recurrence" value={form.recurrence ?? ""} onChange={(value) => setForm({ ...form, recurrence: (value || null) as Recurrence | null })}>
          <option value="">{t("expenses.recurrence.none")}</option>
          {RECURRENCES.map((recurrence) => (
            <option key={recurrence} value={recurrence}>
              {t(`expenses.recurrence.${recurrence}`)}
            </option>
          ))}
        </SelectField>
        {!row && form.paymentMethod === "cash" ? (
          <Checkbox label={t("expenses.fromDrawer")} name="expense-from-drawer" className="wn-wide" checked={form.fromDrawer} onChange={(fromDrawer) => setForm({ ...form, fromDrawer })} />
        ) : null}
        {line("notes")}
      </FormGrid>
      <Actions>
        <Button type="submit" variant="primary" disabled={!ready}>
          {t("expenses.save")}
        </Button>
        <Button onClick={onCancel}>{t("expenses.back")}</Button>
      </Actions>
    </ModalDialog>
  );
}
