// The fields of one Egyptian e-receipt form, drawn from a list: labelled inputs, choices as selects,
// secrets as password inputs that the browser neither fills nor remembers, each with its problem.
import { useTranslation } from "react-i18next";
import type { FieldErrors } from "../../eta/setup-rules";

export type FieldSpec<F> =
  | { readonly name: keyof F & string; readonly kind: "text" | "secret" | "digits" }
  | { readonly name: keyof F & string; readonly kind: "choice"; readonly options: readonly string[]; readonly optionTexts: string };

export function EtaFormFields<F extends { [K in keyof F]: string }>(props: {
  id: string;
  texts: string;
  fields: readonly FieldSpec<F>[];
  form: F;
  errors: FieldErrors<F>;
  onChange: (patch: Partial<F>) => void;
}) {
  const { t } = useTranslation();
  const { id, texts, fields, form, errors, onChange } = props;
  return (
    <>
      {fields.map((spec) => {
        const fieldId = `${id}-${spec.name}`;
        const problem = errors[spec.name];
        const described = problem ? { "aria-invalid": true, "aria-describedby": `${fieldId}-problem` } : {};
        const change = (value: string) => onChange({ [spec.name]: value } as Partial<F>);
        return (
          <div className="wn-field" key={spec.name}>
            <label htmlFor={fieldId}>{t(`${texts}.${spec.name}`)}</label>
            {spec.kind === "choice" ? (
              <select id={fieldId} name={spec.name} value={form[spec.name]} onChange={(e) => change(e.target.value)} {...described}>
                {spec.options.map((option) => (
                  <option key={option} value={option}>
                    {t(`${spec.optionTexts}.${option}`)}
                  </option>
                ))}
              </select>
            ) : (
              <input
                id={fieldId}
                name={spec.name}
                type={spec.kind === "secret" ? "password" : "text"}
                autoComplete={spec.kind === "secret" ? "new-password" : "off"}
                inputMode={spec.kind === "digits" ? "numeric" : undefined}
                dir={spec.kind === "text" ? undefined : "ltr"}
                maxLength={500}
                value={form[spec.name]}
                onChange={(e) => change(spec.kind === "digits" ? e.target.value.replace(/\D/g, "") : e.target.value)}
                {...described}
              />
            )}
            {problem ? (
              <span id={`${fieldId}-problem`} className="wn-field-problem" role="alert">
                {t(`eta.problems.${problem}`)}
              </span>
            ) : null}
          </div>
        );
      })}
    </>
  );
}
