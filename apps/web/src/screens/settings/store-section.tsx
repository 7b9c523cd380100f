// Settings → store: the shop's facts and tax, saved together; country and currency locked once sold.
import { useEffect, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { deniedText } from "../../app/denied-text";
import type { StoreController, StoreForm } from "./store-controller";
import { useLoad } from "./use-load";
import { Actions, Button, Checkbox, FormGrid, Notice, NumberField, SelectField, TextField } from "@wendrilo/ui";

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
  const text = (name: "name" | "taxNumber" | "address" | "phone") => (
    <TextField
      label={t(`settings.store.${name}`)}
      dir={name === "taxNumber" || name === "phone" ? "ltr" : undefined}
      value={form[name]}
      maxLength={200}
      onChange={(value) => change({ [name]: value })}
    />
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

  const shown = typeof status === "object" ? status.text : status === "idle" || status === "saving" ? "" : t(`settings.store.status.${status}`);
  return (
    <section aria-labelledby={`${id}-title`} className="wn-settings-section">
      <h2 id={`${id}-title`}>{t("settings.sections.store")}</h2>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          save();
        }}
      >
        <FormGrid>
          {text("name")}
          <SelectField label={t("settings.store.country")} value={form.country} disabled={locked} onChange={(value) => change({ country: value as StoreForm["country"] })}>
            <option value="SA">{t("settings.store.countrySA")}</option>
            <option value="EG">{t("settings.store.countryEG")}</option>
          </SelectField>
          <SelectField
            label={t("settings.store.currency")}
            hint={locked ? t("settings.store.lockedHint") : undefined}
            value={form.currency}
            disabled={locked}
            onChange={(value) => change({ currency: value as StoreForm["currency"] })}
          >
            <option value="SAR">{t("reports.currency.SAR")}</option>
            <option value="EGP">{t("reports.currency.EGP")}</option>
          </SelectField>
          <NumberField label={t("settings.store.taxRate")} value={form.taxRatePercent} error={status === "taxRate" ? shown : undefined} onChange={(value) => change({ taxRatePercent: value })} />
          <Checkbox label={t("settings.store.taxInclusive")} className="wn-wide" checked={form.taxInclusive} onChange={(taxInclusive) => change({ taxInclusive })} />
          {text("taxNumber")}
          {text("address")}
          {text("phone")}
        </FormGrid>
        <Actions>
          <Button type="submit" variant="primary" disabled={status === "saving"}>
            {t("settings.save")}
          </Button>
        </Actions>
        {shown && status !== "taxRate" ? <Notice tone={status === "saved" ? "success" : "error"}>{shown}</Notice> : null}
      </form>
    </section>
  );
}
