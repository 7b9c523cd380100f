import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { ListMore } from "@wendrilo/ui";
import { listMoreTexts } from "../../app/list-more-texts";
import type { CustomerItem, CustomersMessage } from "../../customers/customers-controller";
import { DateText, MoneyText } from "../../i18n/shown-text";
import { formatNumber } from "../../i18n/number-format";
import type { CustomerDraft } from "../../local-db/repository/customers";
import type { Counted } from "../../local-db/repository/counted";
import { minorFromText, textOfMinor } from "../sales/payment-model";
import { PAYMENT_METHODS, enumText } from "../../i18n/enumerations";

const text = (value: unknown) => (typeof value === "string" ? value : "");
const METHODS = ["cash", "card", "mada", "wallet"] as const;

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

// One customer: the record, what they owe, their store credit and points, a payment on account, and
// what they bought.
export function CustomerDetail({ open, busy, mayManage, mayTakePayments, onSave, onPay, onClose, onMoreInvoices }: DetailProps) {
  const { t, i18n } = useTranslation();
  const row = open.item?.row ?? null;
  const figures = open.item?.figures ?? null;
  const [form, setForm] = useState({
    name: text(row?.name),
    phone: text(row?.phone),
    email: text(row?.email),
    address: text(row?.address),
    creditLimit: Number.isSafeInteger(row?.credit_limit) ? textOfMinor(row!.credit_limit as number) : "0.00",
    notes: text(row?.notes),
    isActive: row ? row.is_active !== 0 : true,
  });
  const [bad, setBad] = useState(false);
  const [payment, setPayment] = useState({ amount: "", method: "cash" });
  const locked = busy || !mayManage;
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const creditLimit = minorFromText(form.creditLimit);
    setBad(creditLimit === null);
    if (creditLimit !== null) void onSave({ ...form, uid: row ? text(row.uid) : null, creditLimit });
  };
  const pay = async (event: FormEvent) => {
    event.preventDefault();
    const amount = minorFromText(payment.amount);
    if (!row || amount === null || amount <= 0) return;
    const message = await onPay(text(row.uid), amount, payment.method);
    if (message.kind === "paid") setPayment({ ...payment, amount: "" });
  };
  const input = (key: "name" | "phone" | "email" | "address" | "creditLimit" | "notes", ltr = false) => (
    <label className="wn-field">
      {t(`customers.fields.${key}`)}
      <input
        name={`customer-${key}`}
        value={form[key]}
        dir={ltr ? "ltr" : undefined}
        inputMode={key === "phone" ? "tel" : key === "creditLimit" ? "decimal" : undefined}
        maxLength={500}
        required={key === "phone"}
        readOnly={locked}
        aria-invalid={(key === "creditLimit" && bad) || undefined}
        onChange={(e) => setForm({ ...form, [key]: e.target.value })}
      />
    </label>
  );
  const amount = (minor: number) => <MoneyText minor={minor} />;
  return (
    <div onKeyDown={(e) => e.key === "Escape" && onClose()}>
      <form className="wn-form" aria-labelledby="wn-customer-title" onSubmit={submit}>
        <h2 id="wn-customer-title">{row ? t("customers.editTitle") : t("customers.newTitle")}</h2>
        {input("name")}
        {input("phone", true)}
        {input("email", true)}
        {input("address")}
        {mayManage ? input("creditLimit", true) : null}
        {input("notes")}
        <label className="wn-check">
          <input type="checkbox" checked={form.isActive} disabled={locked} onChange={(e) => setForm({ ...form, isActive: e.target.checked })} />
          {t("customers.fields.isActive")}
        </label>
        <div className="wn-actions">
          {mayManage ? <button type="submit" className="wn-button wn-primary" disabled={busy}>{t("customers.save")}</button> : null}
          <button type="button" className="wn-button" onClick={onClose}>{t("customers.back")}</button>
        </div>
      </form>
      {row && mayManage ? (
        <dl className="wn-figures">
          <dt>{t("customers.owed")}</dt>
          <dd data-figure="owed">{figures ? amount(figures.owed) : "—"}</dd>
          <dt>{t("customers.storeCredit")}</dt>
          <dd data-figure="store-credit">{figures ? amount(figures.storeCredit) : "—"}</dd>
          <dt>{t("customers.points")}</dt>
          <dd data-figure="points"><bdi dir="ltr">{figures ? formatNumber(figures.points, i18n.language) : "—"}</bdi></dd>
        </dl>
      ) : null}
      {row && mayTakePayments ? (
        <form className="wn-form wn-inline" aria-labelledby="wn-customer-pay" onSubmit={pay}>
          <h3 id="wn-customer-pay">{t("customers.payment.title")}</h3>
          <label className="wn-field">
            {t("customers.payment.amount")}
            <input name="payment-amount" dir="ltr" inputMode="decimal" value={payment.amount} onChange={(e) => setPayment({ ...payment, amount: e.target.value })} />
          </label>
          <label className="wn-field">
            {t("customers.payment.method")}
            <select name="payment-method" value={payment.method} onChange={(e) => setPayment({ ...payment, method: e.target.value })}>
              {METHODS.map((method) => (
                <option key={method} value={method}>{enumText(t, PAYMENT_METHODS, method)}</option>
              ))}
            </select>
          </label>
          <button type="submit" className="wn-button" disabled={busy || !(Number(minorFromText(payment.amount)) > 0)}>
            {t("customers.payment.submit")}
          </button>
        </form>
      ) : null}
      {row ? (
        <>
          <h3>{t("customers.history")}</h3>
          {open.invoices.total === 0 ? <p>{t("customers.noInvoices")}</p> : null}
          <ul data-list="customer-invoices">
            {open.invoices.rows.map((invoice) => (
              <li key={text(invoice.uid)}>
                <bdi dir="ltr">{text(invoice.invoice_number)}</bdi> — <DateText at={text(invoice.sold_at)} /> —{" "}
                {Number.isSafeInteger(invoice.total) ? amount(invoice.total as number) : "—"}
              </li>
            ))}
          </ul>
          {open.invoices.total > 0 ? <ListMore {...listMoreTexts(t, i18n.language, open.invoices.rows.length, open.invoices.total)} busy={busy} onMore={onMoreInvoices} /> : null}
        </>
      ) : null}
    </div>
  );
}
