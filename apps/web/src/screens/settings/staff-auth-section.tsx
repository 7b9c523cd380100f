// Settings → staff sign-in: the shop's sign-in policy and setting a staff member's PIN, both on the server.
import { useEffect, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import type { StaffMemberRow } from "../../staff/members/staff-members";
import { NUMBER_RANGES, SWITCHES, type NumberField, type SignInSettingsForm } from "../../staff/auth-settings/sign-in-settings";
import type { StaffAuthController } from "../../staff/auth-settings/staff-auth-controller";
import { useLoad } from "./use-load";
import { Actions, Button, Checkbox, FormGrid, latinDigits, NumberField as NumberFieldOf, PinField, SelectField } from "@wendrilo/ui";

// A typed whole number, in any digits; NaN for anything else, which the range check refuses.
const wholeNumber = (typed: string) => (/^\d+$/.test(latinDigits(typed.trim())) ? Number(latinDigits(typed.trim())) : Number.NaN);

export function StaffAuthSection({ controller, members }: { controller: StaffAuthController; members: () => Promise<StaffMemberRow[]> }) {
  const { t } = useTranslation();
  const id = useId();
  const [loaded] = useLoad(controller.load);
  const [staff] = useLoad(members);
  const [form, setForm] = useState<SignInSettingsForm | null>(null);
  const [status, setStatus] = useState("");
  const [who, setWho] = useState("");
  const [pin, setPin] = useState("");
  const [repeated, setRepeated] = useState("");
  const [pinStatus, setPinStatus] = useState("");
  useEffect(() => {
    if (loaded.state === "ready") setForm(loaded.value);
  }, [loaded]);

  const field = (name: string) => `${id}-${name}`;
  const title = <h2 id={field("title")}>{t("settings.sections.staff-auth")}</h2>;
  if (loaded.state === "loading") return <section aria-labelledby={field("title")}>{title}<p role="status">{t("settings.loading")}</p></section>;
  if (loaded.state === "failed" || form === null) {
    return (
      <section aria-labelledby={field("title")}>
        {title}
        <p role="alert">{t("settings.staffAuth.online")}</p>
      </section>
    );
  }
  const save = () => {
    controller.save(form).then(
      (result) => {
        if (result.ok) {
          setForm(result.form);
          setStatus(t("settings.staffAuth.saved"));
        } else setStatus(t("settings.staffAuth.invalid", { fields: result.invalid.map((name) => t(`settings.staffAuth.fields.${name}`)).join("، ") }));
      },
      () => setStatus(t("settings.staffAuth.online")),
    );
  };
  const setStaffPin = () => {
    controller.setPin(who, pin, repeated, form.pinLength).then(
      (result) => {
        setPinStatus(t(result.ok ? "settings.staffAuth.pinSet" : `settings.staffAuth.pinRefused.${result.reason}`, { digits: form.pinLength }));
        if (result.ok) {
          setPin("");
          setRepeated("");
        }
      },
      () => setPinStatus(t("settings.staffAuth.online")),
    );
  };

  return (
    <section aria-labelledby={field("title")} className="wn-settings-section">
      {title}
      <form
        onSubmit={(event) => {
          event.preventDefault();
          save();
        }}
      >
        <FormGrid>
          {(Object.keys(NUMBER_RANGES) as NumberField[]).map((name) => (
            <NumberFieldOf
              key={name}
              label={t(`settings.staffAuth.fields.${name}`)}
              inputMode="numeric"
              value={Number.isNaN(form[name]) ? "" : String(form[name])}
              onChange={(typed) => setForm({ ...form, [name]: wholeNumber(typed) })}
            />
          ))}
          {SWITCHES.map((name) => (
            <Checkbox key={name} className="wn-wide" label={t(`settings.staffAuth.fields.${name}`)} checked={form[name]} onChange={(on) => setForm({ ...form, [name]: on })} />
          ))}
        </FormGrid>
        <Actions>
          <Button type="submit" variant="primary">
            {t("settings.save")}
          </Button>
        </Actions>
        <p role="status">{status}</p>
      </form>

      <h3 id={field("pin-title")}>{t("settings.staffAuth.setPin")}</h3>
      <form
        aria-labelledby={field("pin-title")}
        onSubmit={(event) => {
          event.preventDefault();
          setStaffPin();
        }}
      >
        <FormGrid>
          <SelectField label={t("settings.payroll.member")} value={who} onChange={setWho}>
            <option value="">—</option>
            {(staff.state === "ready" ? staff.value : []).map((m) => (
              <option key={m.uid} value={m.uid}>
                {m.name}
              </option>
            ))}
          </SelectField>
          <PinField label={t("settings.staffAuth.newPin")} value={pin} onChange={setPin} />
          <PinField label={t("settings.staffAuth.repeatPin")} value={repeated} onChange={setRepeated} />
        </FormGrid>
        <Actions>
          <Button type="submit" disabled={who === ""}>
            {t("settings.staffAuth.setPin")}
          </Button>
        </Actions>
        <p role="status">{pinStatus}</p>
      </form>
    </section>
  );
}
