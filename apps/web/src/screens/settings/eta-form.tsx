// One Egyptian e-receipt form: typed, checked by its rules, sent to the cloud. After a save the typed
// secrets are dropped from the screen's state; a refusal marks the fields, a cloud failure says why.
import { useId, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { EtaWrite } from "../../eta/settings-controller";
import type { FieldErrors } from "../../eta/setup-rules";
import { EtaFormFields, type FieldSpec } from "./eta-form-fields";
import { Actions, Button, Notice } from "@wendrilo/ui";

export function EtaForm<F extends { [K in keyof F]: string }>(props: {
  title: string;
  texts: string;
  fields: readonly FieldSpec<F>[];
  initial: F;
  submit: string;
  saved: string;
  send: (form: F) => Promise<EtaWrite<F>>;
  afterSave: (form: F) => F;
  onSaved: () => void;
  children?: ReactNode;
}) {
  const { t } = useTranslation();
  const id = useId();
  const [form, setForm] = useState<F>(props.initial);
  const [errors, setErrors] = useState<FieldErrors<F>>({});
  const [message, setMessage] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const save = async () => {
    setBusy(true);
    setMessage(null);
    const outcome = await props.send(form);
    setBusy(false);
    if (outcome.ok) {
      setErrors({});
      setForm(props.afterSave(form));
      setMessage(props.saved);
      props.onSaved();
    } else if ("errors" in outcome) {
      setErrors(outcome.errors);
    } else {
      setMessage(t("eta.failed", { reason: outcome.failure }));
    }
  };

  return (
    <form
      className="wn-card wn-settings-form"
      aria-labelledby={`${id}-title`}
      onSubmit={(e) => {
        e.preventDefault();
        void save();
      }}
    >
      <h3 id={`${id}-title`}>{props.title}</h3>
      {props.children}
      <EtaFormFields texts={props.texts} fields={props.fields} form={form} errors={errors} onChange={(patch) => setForm((held) => ({ ...held, ...patch }))} />
      <Actions>
        <Button type="submit" variant="primary" disabled={busy}>
          {props.submit}
        </Button>
      </Actions>
      {message ? <Notice className="wn-eta-message">{message}</Notice> : null}
    </form>
  );
}
