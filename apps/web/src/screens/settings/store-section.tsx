// Settings → store: the shop's facts and tax, saved together; country and currency locked once sold.
import { useEffect, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { deniedText } from "../../app/denied-text";
import type { StoreController, StoreForm } from "./store-controller";
import { useLoad } from "./use-load";

type Status = "idle" | "saving" | "saved" | "failed" | "taxRate" | "tooLong" | "currencyLocked" | "unknownCountry";

export function StoreSection({ controller, onSaved }: { controller: StoreController; onSaved?: () => void }) {
  const { t } = useTranslation();
  const id = useId();
  const [loaded] = useLoad(controller.load);
  const [form, setForm] = useState<StoreForm | null>(null);
  const [status, setStatus] = useState<Status | { readonly text: string }>("idle");
  useEffect(() => {
    if (loaded.state === "ready" && loaded.value) setForm(loaded.value.form);
  }, [loaded]);

  if (loaded.state === "loading") return <p role="status">{t("settings.loading")}</p>;
  if (loaded.state === "failed") return <p role="alert">{t("settings.loadFailed")}</p>;
  if (loaded.value === null) return <p role="alert">{t("settings.store.unknownCountry")}</p>;
  if (form === null) return null;
  const locked = loaded.value.locked;
  const change = (patch: Partial<StoreForm>) => {
    setForm({ ...form, ...patch });
    setStatus("idle");
  };
  const field = (name: string) => `${id}-${name}`;
  const text = (name: "name" | "taxNumber" | "address" | "phone") => (
    <div className="wn-field">
      <label htmlFor={field(name)}>{t(`settings.store.${name}`)}</label>
      <input id={field(name)} value={form[name]} maxLength={200} onChange={(e) => change({ [name]: e.target.value })} />
    </div>
  );
  const save = () => {
    setStatus("saving");
    controller.save(form).then(
      (result) => {
        setStatus(result.ok ? "saved" : result.reason);
        if (result.ok) onSaved?.();
      },
      (error: unknown) => {
        const denied = deniedText(t, error);
        setStatus(denied === null ? "failed" : { text: denied });
      },
    );
  };

  return (
    <section aria-labelledby={field("title")} className="wn-settings-section">
      <h2 id={field("title")}>{t("settings.sections.store")}</h2>
      <form
        className="wn-form"
        onSubmit={(event) => {
          event.preventDefault();
          save();
        }}
      >
        {text("name")}
        <div className="wn-field">
          <label htmlFor={field("country")}>{t("settings.store.country")}</label>
          <select id={field("country")} value={form.country} disabled={locked} onChange={(e) => change({ country: e.target.value as StoreForm["country"] })}>
            <option value="SA">{t("settings.store.countrySA")}</option>
            <option value="EG">{t("settings.store.countryEG")}</option>
          </select>
        </div>
        <div className="wn-field">
          <label htmlFor={field("currency")}>{t("settings.store.currency")}</label>
          <select id={field("currency")} value={form.currency} disabled={locked} onChange={(e) => change({ currency: e.target.value as StoreForm["currency"] })}>
            <option value="SAR">SAR</option>
            <option value="EGP">EGP</option>
          </select>
        </div>
        {locked ? <p className="wn-notice">{t("settings.store.lockedHint")}</p> : null}
        <div className="wn-field">
          <label htmlFor={field("rate")}>{t("settings.store.taxRate")}</label>
          <input id={field("rate")} dir="ltr" inputMode="decimal" value={form.taxRatePercent} onChange={(e) => change({ taxRatePercent: e.target.value })} />
        </div>
        <label>
          <input type="checkbox" checked={form.taxInclusive} onChange={(e) => change({ taxInclusive: e.target.checked })} />
          {t("settings.store.taxInclusive")}
        </label>
        {text("taxNumber")}
        {text("address")}
        {text("phone")}
        <button type="submit" className="wn-button wn-primary" disabled={status === "saving"}>
          {t("settings.save")}
        </button>
        <p role="status">{typeof status === "object" ? status.text : status === "idle" || status === "saving" ? "" : t(`settings.store.status.${status}`)}</p>
      </form>
    </section>
  );
}
