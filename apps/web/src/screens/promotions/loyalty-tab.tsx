import { Actions, Button, Card, Checkbox, FormGrid, Notice, NumberField } from "@wendrilo/ui";
import { useState, useSyncExternalStore, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import type { PromotionsController } from "../../promotions/promotions-controller";
import type { LoyaltySettings } from "../../sales/loyalty";
import { PromotionsNotice } from "./promotions-message";
import { minorFromText, textOfMinor } from "../sales/payment-model";

const whole = (typed: string) => (/^\d{1,9}$/.test(typed.trim()) ? Number(typed.trim()) : Number.NaN);
// Amounts are typed as money ("1.00"); the settings keep them in minor units.
const amount = (typed: string) => minorFromText(typed) ?? Number.NaN;

// The shop's loyalty settings; each customer's points are on the customers screen.
export function LoyaltyTab({ controller, mayManage }: { controller: PromotionsController; mayManage: boolean }) {
  const { t } = useTranslation();
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  if (state.loyalty === null) return state.status === "ready" ? <Notice tone="error">{t("promotions.loyalty.unknown")}</Notice> : <p role="status">{t("app.loading")}</p>;
  return (
    <Card title={t("tabs.loyalty")}>
      <PromotionsNotice message={state.message} />
      <LoyaltyForm key={JSON.stringify(state.loyalty)} settings={state.loyalty} busy={state.busy} mayManage={mayManage} onSave={controller.saveLoyalty} />
    </Card>
  );
}

function LoyaltyForm({ settings, busy, mayManage, onSave }: {
  settings: LoyaltySettings;
  busy: boolean;
  mayManage: boolean;
  onSave: PromotionsController["saveLoyalty"];
}) {
  const { t } = useTranslation();
  const [form, setForm] = useState({
    enabled: settings.enabled,
    minorUnitsPerPoint: textOfMinor(settings.minorUnitsPerPoint),
    pointValue: textOfMinor(settings.pointValue),
    minRedeemPoints: String(settings.minRedeemPoints),
  });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void onSave({
      enabled: form.enabled,
      minorUnitsPerPoint: amount(form.minorUnitsPerPoint),
      pointValue: amount(form.pointValue),
      minRedeemPoints: whole(form.minRedeemPoints),
    });
  };
  const field = (key: "minorUnitsPerPoint" | "pointValue" | "minRedeemPoints") => (
    <NumberField
      label={t(`promotions.loyalty.${key}`)}
      name={`loyalty-${key}`}
      inputMode={key === "minRedeemPoints" ? "numeric" : "decimal"}
      readOnly={!mayManage}
      value={form[key]}
      onChange={(typed) => setForm({ ...form, [key]: typed })}
    />
  );
  return (
    <form aria-label={t("tabs.loyalty")} onSubmit={submit}>
      <Checkbox label={t("promotions.loyalty.enabled")} disabled={!mayManage} checked={form.enabled} onChange={(enabled) => setForm({ ...form, enabled })} />
      <FormGrid>
        {field("minorUnitsPerPoint")}
        {field("pointValue")}
        {field("minRedeemPoints")}
      </FormGrid>
      {mayManage ? (
        <Actions>
          <Button type="submit" variant="primary" disabled={busy}>
            {t("promotions.save")}
          </Button>
        </Actions>
      ) : null}
    </form>
  );
}
