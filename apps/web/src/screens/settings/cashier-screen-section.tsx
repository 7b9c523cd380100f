// Settings → cashier screen: this device's selling preferences, saved at once.
import { useEffect, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { failureText } from "../../app/denied-text";
import { PRICE_TIERS, type CashierPreferences } from "./cashier-preferences";
import { CustomerDisplaySwitch, type CustomerDisplayModel } from "./customer-display-switch";
import { useLoad } from "./use-load";
import { FormGrid, SelectField, Switch } from "@wendrilo/ui";

export interface CashierScreenModel {
  load(): Promise<CashierPreferences>;
  save(value: CashierPreferences): Promise<void>;
  readonly display?: CustomerDisplayModel;
}

export function CashierScreenSection({ model }: { model: CashierScreenModel }) {
  const { t } = useTranslation();
  const id = useId();
  const [loaded] = useLoad(model.load);
  const [value, setValue] = useState<CashierPreferences | null>(null);
  const [status, setStatus] = useState("");
  useEffect(() => {
    if (loaded.state === "ready") setValue(loaded.value);
  }, [loaded]);
  if (loaded.state === "failed") return <p role="alert">{t("settings.loadFailed")}</p>;
  if (value === null) return <p role="status">{t("settings.loading")}</p>;
  const change = (patch: Partial<CashierPreferences>) => {
    const next = { ...value, ...patch };
    setValue(next);
    model.save(next).then(
      () => setStatus(t("settings.savedHere")),
      (error: unknown) => setStatus(failureText(t, error, "settings.saveFailed")),
    );
  };
  return (
    <section aria-labelledby={`${id}-title`} className="wn-settings-section">
      <h2 id={`${id}-title`}>{t("settings.sections.cashier-screen")}</h2>
      <FormGrid>
        <SelectField label={t("settings.cashier.priceTier")} value={value.priceTier} onChange={(priceTier) => change({ priceTier: priceTier as CashierPreferences["priceTier"] })}>
          {PRICE_TIERS.map((tier) => (
            <option key={tier} value={tier}>
              {t(`settings.cashier.tiers.${tier}`)}
            </option>
          ))}
        </SelectField>
        <Switch label={t("settings.cashier.keepScanFocus")} className="wn-wide" checked={value.keepScanFocus} onChange={(keepScanFocus) => change({ keepScanFocus })} />
        <Switch label={t("settings.cashier.confirmRemove")} className="wn-wide" checked={value.confirmRemove} onChange={(confirmRemove) => change({ confirmRemove })} />
      </FormGrid>
      <p role="status">{status}</p>
      {model.display && <CustomerDisplaySwitch model={model.display} />}
    </section>
  );
}
