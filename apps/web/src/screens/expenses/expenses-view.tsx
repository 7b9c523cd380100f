import { useState, useSyncExternalStore, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import type { ExpensesController } from "../../expenses/expenses-controller";
import type { Row } from "../../local-db/statement-driver";
import { ExpenseEditor } from "./expense-editor";
import { EXPENSE_CATEGORIES, PAYMENT_METHODS, enumText } from "../../i18n/enumerations";
import { ListMore } from "@wendrilo/ui";
import { listMoreTexts } from "../../app/list-more-texts";
import { DateInput } from "@wendrilo/ui";
import { useDayFormat } from "../../i18n/use-day-format";
import { DateText, MoneyText } from "../../i18n/shown-text";

const text = (value: unknown) => (typeof value === "string" ? value : "");
const DAY = /^\d{4}-\d{2}-\d{2}$/;

// A period's expenses by category with their totals; an expense is recorded or edited in the form.
export function ExpensesView({ controller, mayManage }: { controller: ExpensesController; mayManage: boolean }) {
  const { t, i18n } = useTranslation();
  const dayFormat = useDayFormat();
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const [period, setPeriod] = useState({ from: state.period.from, to: state.period.to, category: state.period.category ?? "" });
  const [editing, setEditing] = useState<Row | null>(null);
  const amount = (minor: number) => <MoneyText minor={minor} />;
  const show = (event: FormEvent) => {
    event.preventDefault();
    if (DAY.test(period.from) && DAY.test(period.to)) void controller.setPeriod({ from: period.from, to: period.to, category: period.category.trim() || null });
  };
  const message = state.message;
  const trouble = message?.kind === "refused" || message?.kind === "failed" || message?.kind === "denied";
  return (
    <section aria-labelledby="wn-screen-title" aria-busy={state.busy}>
      <h1 id="wn-screen-title">{t("routes.expenses")}</h1>
      {message ? (
        <p className={trouble ? "wn-error" : "wn-notice"} role={trouble ? "alert" : "status"} data-message={message.kind}>
          {message.kind === "refused"
            ? t(`expenses.refused.${message.reason}`)
            : message.kind === "denied"
              ? t(`denied.${message.action}`)
              : t(`expenses.done.${message.kind}`)}
        </p>
      ) : null}
      <form className="wn-form wn-inline" aria-label={t("expenses.period")} onSubmit={show}>
        <label className="wn-field">
          {t("expenses.from")}
          <DateInput format={dayFormat} name="expenses-from" value={period.from} onChange={(from) => setPeriod({ ...period, from })} />
        </label>
        <label className="wn-field">
          {t("expenses.to")}
          <DateInput format={dayFormat} name="expenses-to" value={period.to} onChange={(to) => setPeriod({ ...period, to })} />
        </label>
        <label className="wn-field">
          {t("expenses.fields.category")}
          <input name="expenses-category" value={period.category} maxLength={100} onChange={(e) => setPeriod({ ...period, category: e.target.value })} />
        </label>
        <button type="submit" className="wn-button">{t("expenses.show")}</button>
      </form>
      {state.status === "failed" ? <p role="alert">{t("expenses.loadFailed")}</p> : null}
      <dl className="wn-figures">
        <dt>{t("expenses.total")}</dt>
        <dd data-figure="total">{amount(state.totals.total)}</dd>
        {state.totals.byCategory.map(([category, sum]) => (
          <div key={category}>
            <dt><bdi>{category ? enumText(t, EXPENSE_CATEGORIES, category) : t("expenses.noCategory")}</bdi></dt>
            <dd>{amount(sum)}</dd>
          </div>
        ))}
      </dl>
      {state.totals.impaired > 0 ? <p role="note">{t("expenses.impaired", { count: state.totals.impaired })}</p> : null}
      <table className="wn-table" data-list="expenses">
        <thead>
          <tr>
            <th scope="col">{t("expenses.fields.date")}</th>
            <th scope="col">{t("expenses.fields.title")}</th>
            <th scope="col">{t("expenses.fields.category")}</th>
            <th scope="col">{t("expenses.fields.amount")}</th>
            <th scope="col">{t("expenses.fields.paymentMethod")}</th>
            <th scope="col" />
          </tr>
        </thead>
        <tbody>
          {state.rows.map((row) => (
            <tr key={text(row.uid)}>
              <td><DateText at={text(row.expense_date)} /></td>
              <td><bdi>{text(row.title)}</bdi></td>
              <td><bdi>{text(row.category) ? enumText(t, EXPENSE_CATEGORIES, row.category) : ""}</bdi></td>
              <td>{Number.isSafeInteger(row.amount) ? amount(row.amount as number) : "—"}</td>
              <td>{enumText(t, PAYMENT_METHODS, row.payment_method)}</td>
              <td>
                {mayManage ? (
                  <>
                    <button type="button" className="wn-link" onClick={() => setEditing(row)}>{t("expenses.edit")}</button>
                    <button type="button" className="wn-link" disabled={state.busy} onClick={() => void controller.remove(text(row.uid))}>
                      {t("expenses.delete")}
                    </button>
                  </>
                ) : null}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <ListMore {...listMoreTexts(t, i18n.language, state.rows.length, state.totals.count)} busy={state.busy} onMore={() => void controller.showMore()} />
      {mayManage ? (
        <ExpenseEditor
          key={editing ? text(editing.uid) : "new"}
          row={editing}
          busy={state.busy}
          onSubmit={async (input) => {
            const done = editing ? await controller.update(text(editing.uid), input) : await controller.record(input);
            if (done.kind === "recorded" || done.kind === "updated") setEditing(null);
            return done;
          }}
          onCancel={() => setEditing(null)}
        />
      ) : null}
    </section>
  );
}
