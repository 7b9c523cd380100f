// The fields of one Egyptian e-receipt form, drawn from a list: text fields, choices as selects, secrets as
// password fields that the browser neither fills nor remembers, each with its problem under it.
import { useTranslation } from "react-i18next";
import { FormGrid, latinDigits, SelectField, TextField } from "@wendrilo/ui";
import type { FieldErrors } from "../../eta/setup-rules";

export type FieldSpec<F> =
  | { readonly name: keyof F & string; readonly kind: "text" | "secret" | "digits" }
  | { readonly name: keyof F & string; readonly kind: "choice"; readonly options: readonly string[]; readonly optionTexts: string };

export function EtaFormFields<F extends { [K in keyof F]: string }>(props: {
  texts: string;
  fields: readonly FieldSpec<F>[];
  form: F;
  errors: FieldErrors<F>;
  onChange: (patch: Partial<F>) => void;
}) {
  const { t } = useTranslation();
  const { texts, fields, form, errors, onChange } = props;
  return (
    <FormGrid>
      {fields.map((spec) => {
        const problem = errors[spec.name];
        const shared = { name: spec.name, label: t(`${texts}.${spec.name}`), value: form[spec.name], error: problem ? t(`eta.problems.${problem}`) : undefined };
        const change = (value: string) => onChange({ [spec.name]: value } as Partial<F>);
        return spec.kind === "choice" ? (
          <SelectField key={spec.name} {...shared} onChange={change}>
            {spec.options.map((option) => (
              <option key={option} value={option}>
                {t(`${spec.optionTexts}.${option}`)}
              </option>
            ))}
          </SelectField>
        ) : (
          <TextField
            key={spec.name}
            {...shared}
            type={spec.kind === "secret" ? "password" : "text"}
            autoComplete={spec.kind === "secret" ? "new-password" : "off"}
            inputMode={spec.kind === "digits" ? "numeric" : undefined}
            dir={spec.kind === "text" ? undefined : "ltr"}
            maxLength={500}
            onChange={(value) => change(spec.kind === "digits" ? latinDigits(value).replace(/\D/g, "") : value)}
          />
        );
      })}
    </FormGrid>
  );
}
