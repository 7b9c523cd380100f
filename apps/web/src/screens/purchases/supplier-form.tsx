import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, FormGrid, ModalDialog, MoneyField, Notice, TextField } from "@wendrilo/ui";
import { language, normaliseLanguage } from "../../i18n/languages";
import { errorText } from "./error-text";
import type { StoreSetup } from "./store-setup";
import type { SupplierDetail } from "./supplier-detail";

/** A supplier's record in a dialog: a new one with what the shop already owed them. */
export function SupplierForm({ setup, existing, onDone }: { setup: StoreSetup; existing?: SupplierDetail; onDone: () => void }) {
  const { t, i18n } = useTranslation();
  const [name, setName] = useState(existing?.name ?? "");
  const [phone, setPhone] = useState(String(existing?.phone ?? ""));
  const [taxNumber, setTaxNumber] = useState(String(existing?.tax_number ?? ""));
  const [opening, setOpening] = useState<number | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const submit = () => {
    const openingBalance = opening ?? 0;
    if (openingBalance < 0) return setFailure(t("store.errors.INVALID_AMOUNT"));
    setup.actions
      .saveSupplier({ uid: existing?.uid, name, phone, taxNumber, email: existing?.email as string | null, address: existing?.address as string | null, notes: existing?.notes as string | null, openingBalance })
      .then(onDone, (error: unknown) => setFailure(errorText(t, error)));
  };
  return (
    <ModalDialog title={t(existing ? "purchases.suppliers.edit" : "purchases.suppliers.add")} titleId="wn-supplier-form-title" onClose={onDone} onConfirm={submit}>
      <FormGrid>
        <TextField label={t("purchases.suppliers.name")} name="supplier-name" value={name} onChange={setName} autoFocus />
        <TextField label={t("purchases.suppliers.phone")} name="supplier-phone" dir="ltr" inputMode="tel" value={phone} onChange={setPhone} />
        <TextField label={t("purchases.suppliers.taxNumber")} name="supplier-tax-number" dir="ltr" value={taxNumber} onChange={setTaxNumber} />
        {existing ? null : (
          <MoneyField invalidText={t("app.notAnAmount")} label={t("purchases.suppliers.opening")} name="supplier-opening" locale={language(normaliseLanguage(i18n.language)).numberLocale} value={opening} onChange={setOpening} />
        )}
      </FormGrid>
      {failure ? <Notice tone="error">{failure}</Notice> : null}
      <Actions>
        <Button type="submit" variant="primary">
          {t("store.save")}
        </Button>
        <Button onClick={onDone}>{t("store.back")}</Button>
      </Actions>
    </ModalDialog>
  );
}
