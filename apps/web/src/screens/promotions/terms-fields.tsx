import { useTranslation } from "react-i18next";
import { Checkbox, DateField, NumberField, SelectField } from "@wendrilo/ui";
import { useDayFormat } from "../../i18n/use-day-format";
import type { TermsForm } from "./offer-fields";

// The fields every offer has: kind and value, minimum purchase, the days it runs, active. Amounts are typed
// as money ("5.00"), a percentage as its percent ("12.5").
export function TermsFields({ form, onChange }: { form: TermsForm; onChange: (patch: Partial<TermsForm>) => void }) {
  const { t } = useTranslation();
  const dayFormat = useDayFormat();
  return (
    <>
      <SelectField label={t("promotions.fields.type")} name="offer-type" value={form.type} onChange={(type) => onChange({ type: type as TermsForm["type"] })}>
        <option value="percentage">{t("promotions.types.percentage")}</option>
        <option value="fixed">{t("promotions.types.fixed")}</option>
      </SelectField>
      <NumberField
        label={t(form.type === "percentage" ? "promotions.fields.percent" : "promotions.fields.amount")}
        name="offer-value"
        value={form.value}
        onChange={(value) => onChange({ value })}
      />
      <NumberField label={t("promotions.fields.minPurchase")} name="offer-min" value={form.minPurchase} onChange={(minPurchase) => onChange({ minPurchase })} />
      <DateField label={t("promotions.fields.startsOn")} format={dayFormat} name="offer-starts" value={form.startsOn} onChange={(startsOn) => onChange({ startsOn })} />
      <DateField
        label={t("promotions.fields.endsOn")}
        format={dayFormat}
        name="offer-ends"
        value={form.endsOn}
        min={form.startsOn || undefined}
        onChange={(endsOn) => onChange({ endsOn })}
      />
      <Checkbox label={t("promotions.fields.isActive")} name="offer-active" className="wn-wide" checked={form.isActive} onChange={(isActive) => onChange({ isActive })} />
    </>
  );
}
