import { Button, TextField } from "@wendrilo/ui";
import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { useSession } from "../../cloud/session/session-provider";
import { useCloudAction } from "../onboarding/use-cloud-action";
import { FullScreen } from "./full-screen";
import { FailureLine } from "../failure-line";

// The cloud wants the account's phone confirmed: a code goes to it and comes back here.
export function PhoneGate() {
  const { t } = useTranslation();
  const { client, setPhoneGate, signOutCloud } = useSession();
  const [phone, setPhone] = useState("");
  const [code, setCode] = useState("");
  const [sent, setSent] = useState(false);
  const { busy, failure, run } = useCloudAction();

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void run(async () => {
      if (!sent) {
        await client.auth.phoneChangeRequest({ phone: phone.trim() });
        return setSent(true);
      }
      await client.auth.phoneChangeConfirm({ phone: phone.trim(), code: code.trim() });
      setPhoneGate(false);
    });
  };

  return (
    <FullScreen title={t("gates.phoneTitle")}>
      <p>{t("gates.phoneWhy")}</p>
      <form className="wn-form" onSubmit={submit}>
        <TextField label={t("gates.phone")} type="tel" dir="ltr" value={phone} onChange={setPhone} disabled={sent} autoFocus required />
        {sent ? <TextField label={t("gates.code")} dir="ltr" inputMode="numeric" autoComplete="one-time-code" value={code} onChange={setCode} autoFocus required /> : null}
        <FailureLine text={failure} />
        <Button type="submit" variant="primary" disabled={busy}>
          {sent ? t("gates.confirm") : t("gates.sendCode")}
        </Button>
      </form>
      <Button variant="quiet" onClick={() => void signOutCloud()}>
        {t("signIn.signOut")}
      </Button>
    </FullScreen>
  );
}
