import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, Checkbox, DataTable, FormGrid, ListMore, ModalDialog, MoneyField, SelectField, TextField } from "@wendrilo/ui";
import { listMoreTexts } from "../../app/list-more-texts";
import type { CustomerItem, CustomersMessage } from "../../customers/customers-controller";
import { PAYMENT_METHODS, enumText } from "../../i18n/enumerations";
import { language, normaliseLanguage } from "../../i18n/languages";
import { DateText, MoneyText, NumberText } from "../../i18n/shown-text";
import type { Counted } from "../../local-db/repository/counted";
import type { CustomerDraft } from "../../local-db/repository/customers";
import type { Row } from "../../local-db/statement-driver";

const text = (value: unknown) => (typeof value === "string" ? value : "");
const METHODS = ["cash", "card", "mada", "wallet"] as const;
const TEXTS = ["name", "phone", "email", "address", "notes"] as const;

interface DetailProps {
  open: { item: CustomerItem | null; invoices: Counted };
  busy: boolean;
  mayManage: boolean;
  mayTakePayments: boolean;
  onSave: (draft: CustomerDraft) => Promise<CustomersMessage>;
  onPay: (customerUid: string, amount: number, method: string) => Promise<CustomersMessage>;
  onClose: () => void;
  onMoreInvoices: () => void;
}

// One customer in a dialog over the list: the record, what they owe, their store credit and points, a
// payment on account, and what they bought.
export function CustomerDetail({ open, busy, mayManage, mayTakePayments, onSave, onPay, onClose, onMoreInvoices }: DetailProps) {
  const { t, i18n } = useTranslation();
  const locale = language(normaliseLanguage(i18n.language)).numberLocale;
  const row = open.item?.row ?? null;
  const figures = open.item?.figures ?? null;
  const [form, setForm] = useState({
    name: text(row?.name),
    phone: text(row?.phone),
    email: text(row?.email),
    address: text(row?.address),
    notes: text(row?.notes),
    isActive: row ? row.is_active !== 0 : true,
  });
  const [creditLimit, setCreditLimit] = useState<number | null>(Number.isSafeInteger(row?.credit_limit) ? (row!.credit_limit as number) : 0);
  const [payment, setPayment] = useState<{ amount: number | null; method: string }>({ amount: null, method: "cash" });
  const locked = busy || !mayManage;
  const save = (event: FormEvent) => {
    event.preventDefault();
    void onSave({ ...form, uid: row ? text(row.uid) : null, creditLimit: creditLimit ?? 0 });
  };
  const pay = async (event: FormEvent) => {
    event.preventDefault();
    if (!row || payment.amount === null || payment.amount <= 0) return;
    const message = await onPay(text(row.uid), payment.amount, payment.method);
    if (message.kind === "paid") setPayment({ ...payment, amount: null });
  };
  const titleId = "wn-customer-title";
  return (
    <ModalDialog title={row ? t("customers.editTitle") : t("customers.newTitle")} titleId={titleId} onClose={onClose} className="wn-customer-dialog">
      <form id="wn-customer-form" aria-labelledby={titleId} onSubmit={save}>
        <FormGrid>
          {TEXTS.map((key) => (
            <TextField
              key={key}
              label={t(`customers.fields.${key}`)}
              name={`customer-${key}`}
              value={form[key]}
              dir={key === "phone" || key === "email" ? "ltr" : undefined}
              inputMode={key === "phone" ? "tel" : undefined}
              maxLength={500}
              required={key === "phone"}
              readOnly={locked}
              className={key === "notes" ? "wn-wide" : undefined}
              onChange={(value) => setForm({ ...form, [key]: value })}
            />
          ))}
          {mayManage ? <MoneyField invalidText={t("app.notAnAmount")} label={t("customers.fields.creditLimit")} name="customer-creditLimit" locale={locale} value={creditLimit} readOnly={locked} onChange={setCreditLimit} /> : null}
          <Checkbox label={t("customers.fields.isActive")} checked={form.isActive} disabled={locked} onChange={(isActive) => setForm({ ...form, isActive })} />
        </FormGrid>
      </form>
      {row && mayManage ? (
        <dl className="wn-figures">
          <div className="wn-figure">
            <dt>{t("customers.owed")}</dt>
            <dd data-figure="owed">{figures ? <MoneyText minor={figures.owed} /> : "—"}</dd>
          </div>
          <div className="wn-figure">
            <dt>{t("customers.storeCredit")}</dt>
            <dd data-figure="store-credit">{figures ? <MoneyText minor={figures.storeCredit} /> : "—"}</dd>
          </div>
          <div className="wn-figure">
            <dt>{t("customers.points")}</dt>
            <dd data-figure="points">{figures ? <NumberText value={figures.points} /> : "—"}</dd>
          </div>
        </dl>
      ) : null}
      {row && mayTakePayments ? (
        <form aria-labelledby="wn-customer-pay" onSubmit={(event) => void pay(event)}>
          <h3 id="wn-customer-pay">{t("customers.payment.title")}</h3>
          <FormGrid>
            <MoneyField invalidText={t("app.notAnAmount")} label={t("customers.payment.amount")} name="payment-amount" locale={locale} value={payment.amount} onChange={(amount) => setPayment({ ...payment, amount })} />
            <SelectField label={t("customers.payment.method")} name="payment-method" value={payment.method} onChange={(method) => setPayment({ ...payment, method })}>
              {METHODS.map((method) => (
                <option key={method} value={method}>
                  {enumText(t, PAYMENT_METHODS, method)}
                </option>
              ))}
            </SelectField>
          </FormGrid>
          <Actions>
            <Button type="submit" disabled={busy || !((payment.amount ?? 0) > 0)}>
              {t("customers.payment.submit")}
            </Button>
          </Actions>
        </form>
      ) : null}
      {row ? (
        <>
          <h3>{t("customers.history")}</h3>
          <div data-list="customer-invoices">
            <DataTable<Row>
              label={t("customers.history")}
              rows={open.invoices.rows}
              rowKey={(invoice) => text(invoice.uid)}
              emptyText={t("customers.noInvoices")}
              columns={[
                { key: "number", header: t("invoices.number"), cell: (invoice) => <bdi dir="ltr">{text(invoice.invoice_number)}</bdi> },
                { key: "sold-at", header: t("invoices.soldAt"), cell: (invoice) => <DateText at={text(invoice.sold_at)} /> },
                { key: "total", header: t("invoices.total"), align: "end", cell: (invoice) => (Number.isSafeInteger(invoice.total) ? <MoneyText minor={invoice.total as number} /> : "—") },
              ]}
            />
          </div>
          {open.invoices.total > 0 ? <ListMore {...listMoreTexts(t, i18n.language, open.invoices.rows.length, open.invoices.total)} busy={busy} onMore={onMoreInvoices} /> : null}
        </>
      ) : null}
      <Actions>
        {mayManage ? (
          <Button type="submit" form="wn-customer-form" variant="primary" disabled={busy}>
            {t("customers.save")}
          </Button>
        ) : null}
        <Button onClick={onClose}>{t("customers.back")}</Button>
      </Actions>
    </ModalDialog>
  );
}
