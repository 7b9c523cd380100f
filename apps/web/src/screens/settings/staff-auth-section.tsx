// Settings → staff sign-in: the shop's sign-in policy and setting a staff member's PIN, both on the server.
import { useEffect, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import type { StaffMemberRow } from "../../staff/members/staff-members";
import { NUMBER_RANGES, SWITCHES, type NumberField, type SignInSettingsForm } from "../../staff/auth-settings/sign-in-settings";
import type { StaffAuthController } from "../../staff/auth-settings/staff-auth-controller";
import { useLoad } from "./use-load";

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
        className="wn-form"
        onSubmit={(event) => {
          event.preventDefault();
          save();
        }}
      >
        {(Object.keys(NUMBER_RANGES) as NumberField[]).map((name) => (
          <div className="wn-field" key={name}>
            <label htmlFor={field(name)}>{t(`settings.staffAuth.fields.${name}`)}</label>
            <input
              id={field(name)}
              type="number"
              dir="ltr"
              min={NUMBER_RANGES[name][0]}
              max={NUMBER_RANGES[name][1]}
              value={Number.isNaN(form[name]) ? "" : form[name]}
              onChange={(e) => setForm({ ...form, [name]: e.target.value === "" ? Number.NaN : Number(e.target.value) })}
            />
          </div>
        ))}
        {SWITCHES.map((name) => (
          <label key={name}>
            <input type="checkbox" checked={form[name]} onChange={(e) => setForm({ ...form, [name]: e.target.checked })} />
            {t(`settings.staffAuth.fields.${name}`)}
          </label>
        ))}
        <button type="submit" className="wn-button wn-primary">
          {t("settings.save")}
        </button>
        <p role="status">{status}</p>
      </form>

      <h3 id={field("pin-title")}>{t("settings.staffAuth.setPin")}</h3>
      <form
        className="wn-form"
        aria-labelledby={field("pin-title")}
        onSubmit={(event) => {
          event.preventDefault();
          setStaffPin();
        }}
      >
        <div className="wn-field">
          <label htmlFor={field("who")}>{t("settings.payroll.member")}</label>
          <select id={field("who")} value={who} onChange={(e) => setWho(e.target.value)}>
            <option value="">—</option>
            {(staff.state === "ready" ? staff.value : []).map((m) => (
              <option key={m.uid} value={m.uid}>
                {m.name}
              </option>
            ))}
          </select>
        </div>
        <div className="wn-field">
          <label htmlFor={field("pin")}>{t("settings.staffAuth.newPin")}</label>
          <input id={field("pin")} type="password" inputMode="numeric" autoComplete="new-password" dir="ltr" value={pin} onChange={(e) => setPin(e.target.value)} />
        </div>
        <div className="wn-field">
          <label htmlFor={field("repeat")}>{t("settings.staffAuth.repeatPin")}</label>
          <input id={field("repeat")} type="password" inputMode="numeric" autoComplete="new-password" dir="ltr" value={repeated} onChange={(e) => setRepeated(e.target.value)} />
        </div>
        <button type="submit" className="wn-button" disabled={who === ""}>
          {t("settings.staffAuth.setPin")}
        </button>
        <p role="status">{pinStatus}</p>
      </form>
    </section>
  );
}
