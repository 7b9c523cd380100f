import { useState, useSyncExternalStore, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, DataTable, DateField, ListMore, Notice, PageHeader, TextField, Toolbar } from "@wendrilo/ui";
import { listMoreTexts } from "../../app/list-more-texts";
import type { ExpensesController } from "../../expenses/expenses-controller";
import { EXPENSE_CATEGORIES, PAYMENT_METHODS, enumText } from "../../i18n/enumerations";
import { DateText, MoneyText } from "../../i18n/shown-text";
import { useDayFormat } from "../../i18n/use-day-format";
import type { Row } from "../../local-db/statement-driver";
import { ExpenseEditor } from "./expense-editor";

const text = (value: unknown) => (typeof value === "string" ? value : "");
const DAY = /^\d{4}-\d{2}-\d{2}$/;

// A period's expenses by category with their totals; an expense is recorded or edited in a dialog.
export function ExpensesView({ controller, mayManage }: { controller: ExpensesController; mayManage: boolean }) {
  const { t, i18n } = useTranslation();
  const dayFormat = useDayFormat();
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const [period, setPeriod] = useState({ from: state.period.from, to: state.period.to, category: state.period.category ?? "" });
  const [editing, setEditing] = useState<Row | "new" | null>(null);
  const show = (event: FormEvent) => {
    event.preventDefault();
    if (DAY.test(period.from) && DAY.test(period.to)) void controller.setPeriod({ from: period.from, to: period.to, category: period.category.trim() || null });
  };
  const message = state.message;
  const trouble = message?.kind === "refused" || message?.kind === "failed" || message?.kind === "denied";
  const categoryText = (category: unknown) => (text(category) ? enumText(t, EXPENSE_CATEGORIES, category) : t("expenses.noCategory"));
  return (
    <section aria-labelledby="wn-screen-title" aria-busy={state.busy}>
      <PageHeader
        title={t("routes.expenses")}
        actions={
          mayManage ? (
            <Button variant="primary" data-action="new-expense" onClick={() => setEditing("new")}>
              {t("expenses.newTitle")}
            </Button>
          ) : null
        }
      />
      {message ? (
        <Notice tone={trouble ? "error" : "success"} data-message={message.kind}>
          {message.kind === "refused"
            ? t(`expenses.refused.${message.reason}`)
            : message.kind === "denied"
              ? t(`denied.${message.action}`)
              : t(`expenses.done.${message.kind}`)}
        </Notice>
      ) : null}
      <form aria-label={t("expenses.period")} onSubmit={show}>
        <Toolbar>
          <DateField label={t("expenses.from")} format={dayFormat} name="expenses-from" value={period.from} onChange={(from) => setPeriod({ ...period, from })} />
          <DateField label={t("expenses.to")} format={dayFormat} name="expenses-to" value={period.to} onChange={(to) => setPeriod({ ...period, to })} />
          <TextField label={t("expenses.fields.category")} name="expenses-category" value={period.category} maxLength={100} onChange={(category) => setPeriod({ ...period, category })} />
          <Actions>
            <Button type="submit">{t("expenses.show")}</Button>
          </Actions>
        </Toolbar>
      </form>
      {state.status === "failed" ? <Notice tone="error">{t("expenses.loadFailed")}</Notice> : null}
      <dl className="wn-figures">
        <div className="wn-figure">
          <dt>{t("expenses.total")}</dt>
          <dd data-figure="total">
            <MoneyText minor={state.totals.total} />
          </dd>
        </div>
        {state.totals.byCategory.map(([category, sum]) => (
          <div key={category} className="wn-figure">
            <dt>
              <bdi>{categoryText(category)}</bdi>
            </dt>
            <dd>
              <MoneyText minor={sum} />
            </dd>
          </div>
        ))}
      </dl>
      {state.totals.impaired > 0 ? <Notice tone="warning">{t("expenses.impaired", { count: state.totals.impaired })}</Notice> : null}
      <div data-list="expenses">
        <DataTable<Row>
          label={t("routes.expenses")}
          rows={state.rows}
          rowKey={(row) => text(row.uid)}
          emptyText={t("expenses.none")}
          columns={[
            { key: "date", header: t("expenses.fields.date"), cell: (row) => <DateText at={text(row.expense_date)} /> },
            { key: "title", header: t("expenses.fields.title"), cell: (row) => <bdi>{text(row.title)}</bdi> },
            { key: "category", header: t("expenses.fields.category"), cell: (row) => (text(row.category) ? <bdi>{categoryText(row.category)}</bdi> : "") },
            { key: "amount", header: t("expenses.fields.amount"), align: "end", cell: (row) => (Number.isSafeInteger(row.amount) ? <MoneyText minor={row.amount as number} /> : "—") },
            { key: "method", header: t("expenses.fields.paymentMethod"), cell: (row) => enumText(t, PAYMENT_METHODS, row.payment_method) },
          ]}
          rowActions={
            mayManage
              ? {
                  header: t("expenses.edit"),
                  cell: (row) => (
                    <>
                      <Button variant="quiet" onClick={() => setEditing(row)}>
                        {t("expenses.edit")}
                      </Button>
                      <Button variant="quiet" disabled={state.busy} onClick={() => void controller.remove(text(row.uid))}>
                        {t("expenses.delete")}
                      </Button>
                    </>
                  ),
                }
              : undefined
          }
        />
      </div>
      <ListMore {...listMoreTexts(t, i18n.language, state.rows.length, state.totals.count)} busy={state.busy} onMore={() => void controller.showMore()} />
      {mayManage && editing !== null ? (
        <ExpenseEditor
          key={editing === "new" ? "new" : text(editing.uid)}
          row={editing === "new" ? null : editing}
          busy={state.busy}
          onSubmit={async (input) => {
            const done = editing === "new" ? await controller.record(input) : await controller.update(text(editing.uid), input);
            if (done.kind === "recorded" || done.kind === "updated") setEditing(null);
            return done;
          }}
          onCancel={() => setEditing(null)}
        />
      ) : null}
    </section>
  );
}
