import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, Card, MoneyField, Notice, SelectField, Toolbar } from "@wendrilo/ui";
import { PAYMENT_METHODS, enumText } from "../../i18n/enumerations";
import { language, normaliseLanguage } from "../../i18n/languages";
import { errorText } from "./error-text";
import type { StoreSetup } from "./store-setup";
import type { SupplierDetail } from "./supplier-detail";

const METHODS = ["cash", "card", "transfer"] as const;

// A payment to the supplier on account, by cash, card or transfer.
export function SupplierPayment({ setup, supplier, onPaid }: { setup: StoreSetup; supplier: SupplierDetail; onPaid: () => void }) {
  const { t, i18n } = useTranslation();
  const [amount, setAmount] = useState<number | null>(null);
  const [method, setMethod] = useState<string>("cash");
  const [failure, setFailure] = useState<string | null>(null);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (amount === null) return setFailure(t("store.errors.INVALID_AMOUNT"));
    setup.actions
      .recordSupplierPayment({ supplierUid: supplier.uid, supplierName: supplier.name, amount: { amount, currency: setup.currency }, method })
      .then(() => {
        setAmount(null);
        setFailure(null);
        onPaid();
      }, (error: unknown) => setFailure(errorText(t, error)));
  };
  return (
    <Card title={t("purchases.payment.title")}>
      <form onSubmit={submit} aria-label={t("purchases.payment.title")}>
        <Toolbar>
          <MoneyField invalidText={t("app.notAnAmount")} label={t("purchases.payment.amount")} name="payment-amount" locale={language(normaliseLanguage(i18n.language)).numberLocale} value={amount} onChange={setAmount} />
          <SelectField label={t("purchases.payment.method")} name="payment-method" value={method} onChange={setMethod}>
            {METHODS.map((m) => (
              <option key={m} value={m}>
                {enumText(t, PAYMENT_METHODS, m)}
              </option>
            ))}
          </SelectField>
          <Actions>
            <Button type="submit">{t("purchases.payment.record")}</Button>
          </Actions>
        </Toolbar>
        {failure ? <Notice tone="error">{failure}</Notice> : null}
      </form>
    </Card>
  );
}
