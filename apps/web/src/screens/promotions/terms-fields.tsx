import { useTranslation } from "react-i18next";
import type { TermsForm } from "./offer-fields";
import { DateInput } from "@wendrilo/ui";
import { useDayFormat } from "../../i18n/use-day-format";

// The fields every offer has: kind and value, minimum purchase, the days it runs, active.
export function TermsFields({ form, onChange }: { form: TermsForm; onChange: (patch: Partial<TermsForm>) => void }) {
  const { t } = useTranslation();
  const dayFormat = useDayFormat();
  return (
    <>
      <label className="wn-field">
        {t("promotions.fields.type")}
        <select name="offer-type" value={form.type} onChange={(e) => onChange({ type: e.target.value as TermsForm["type"] })}>
          <option value="percentage">{t("promotions.types.percentage")}</option>
          <option value="fixed">{t("promotions.types.fixed")}</option>
        </select>
      </label>
      <label className="wn-field">
        {t(form.type === "percentage" ? "promotions.fields.percent" : "promotions.fields.amount")}
        <input name="offer-value" dir="ltr" inputMode="decimal" value={form.value} onChange={(e) => onChange({ value: e.target.value })} />
      </label>
      <label className="wn-field">
        {t("promotions.fields.minPurchase")}
        <input name="offer-min" dir="ltr" inputMode="decimal" value={form.minPurchase} onChange={(e) => onChange({ minPurchase: e.target.value })} />
      </label>
      <label className="wn-field">
        {t("promotions.fields.startsOn")}
        <DateInput format={dayFormat} name="offer-starts" value={form.startsOn} onChange={(startsOn) => onChange({ startsOn })} />
      </label>
      <label className="wn-field">
        {t("promotions.fields.endsOn")}
        <DateInput format={dayFormat} name="offer-ends" value={form.endsOn} min={form.startsOn || undefined} onChange={(endsOn) => onChange({ endsOn })} />
      </label>
      <label className="wn-check">
        <input type="checkbox" checked={form.isActive} onChange={(e) => onChange({ isActive: e.target.checked })} />
        {t("promotions.fields.isActive")}
      </label>
    </>
  );
}
