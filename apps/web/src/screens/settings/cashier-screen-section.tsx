// Settings → cashier screen: this device's selling preferences, saved at once.
import { useEffect, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { failureText } from "../../app/denied-text";
import { PRICE_TIERS, type CashierPreferences } from "./cashier-preferences";
import { CustomerDisplaySwitch, type CustomerDisplayModel } from "./customer-display-switch";
import { useLoad } from "./use-load";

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
      <div className="wn-field">
        <label htmlFor={`${id}-tier`}>{t("settings.cashier.priceTier")}</label>
        <select id={`${id}-tier`} value={value.priceTier} onChange={(e) => change({ priceTier: e.target.value as CashierPreferences["priceTier"] })}>
          {PRICE_TIERS.map((tier) => (
            <option key={tier} value={tier}>
              {t(`settings.cashier.tiers.${tier}`)}
            </option>
          ))}
        </select>
      </div>
      <label>
        <input type="checkbox" checked={value.keepScanFocus} onChange={(e) => change({ keepScanFocus: e.target.checked })} />
        {t("settings.cashier.keepScanFocus")}
      </label>
      <label>
        <input type="checkbox" checked={value.confirmRemove} onChange={(e) => change({ confirmRemove: e.target.checked })} />
        {t("settings.cashier.confirmRemove")}
      </label>
      <p role="status">{status}</p>
      {model.display && <CustomerDisplaySwitch model={model.display} />}
    </section>
  );
}
