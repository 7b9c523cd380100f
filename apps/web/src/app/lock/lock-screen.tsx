import { useEffect, useState, type FormEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useSession } from "../../cloud/session/session-provider";
import { useCashierLanguage } from "../../i18n/language-provider";
import { Field } from "../onboarding/field";
import { useCloudAction } from "../onboarding/use-cloud-action";
import { useShop } from "../shop/shop-context";
import { SnapshotLoading } from "../../sync/ui/snapshot-loading";
import { useSyncRevision } from "../../sync/ui/sync-context";
import { activeStaff, type StaffChoice } from "./active-staff";
import { CashierLanguagePicker } from "./language-picker";
import { FailureLine } from "../failure-line";

// No staff member is signed in: pick one, type the PIN, sign in online.
export function LockScreen({ banner, onSignedIn }: { banner: ReactNode; onSignedIn: (idleMinutes: number) => void }) {
  const { t } = useTranslation();
  const { client, signInStaff, signOutCloud } = useSession();
  const { handle, tenantId } = useShop();
  // Staff arrive and change with the shop's data: read them again whenever sync applied something.
  const revision = useSyncRevision();
  const cashier = useCashierLanguage();
  const [staff, setStaff] = useState<StaffChoice[] | null>(null);
  const [picked, setPicked] = useState<StaffChoice | null>(null);
  const [pin, setPin] = useState("");
  const { busy, failure, run } = useCloudAction();

  useEffect(() => {
    let live = true;
    activeStaff(handle.driver, tenantId).then(
      (found) => live && setStaff(found),
      () => live && setStaff([]),
    );
    return () => {
      live = false;
    };
  }, [handle, tenantId, revision]);

  const pick = (choice: StaffChoice) => {
    setPicked(choice);
    setPin("");
    void cashier.onStaffPicked(choice.uid);
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!picked) return;
    void run(async () => {
      try {
        const answer = await client.staffAuth.login({ staffUid: picked.uid, pin });
        signInStaff({ uid: answer.staffUid, name: answer.staffName, role: answer.role, sessionUid: answer.session.uid, attestation: answer.attestation });
        onSignedIn(answer.sessionIdleMinutes);
        await cashier.rememberAtSignIn(answer.staffUid);
      } finally {
        setPin("");
      }
    });
  };

  return (
    <div className="wn-lock">
      {banner}
      <main className="wn-gate" id="wn-main">
        <section className="wn-card" aria-labelledby="wn-lock-title">
          <h1 id="wn-lock-title">{t("lock.title")}</h1>
          <SnapshotLoading />
          {staff === null ? <p role="status">{t("app.loading")}</p> : null}
          {staff?.length === 0 ? <p role="status">{t("lock.noStaff")}</p> : null}
          <ul className="wn-choices">
            {(staff ?? []).map((choice) => (
              <li key={choice.uid}>
                <button type="button" className="wn-button wn-choice" aria-pressed={picked?.uid === choice.uid} onClick={() => pick(choice)}>
                  <bdi>{choice.name}</bdi>
                </button>
              </li>
            ))}
          </ul>
          {picked ? (
            <form className="wn-form" onSubmit={submit}>
              <Field
                key={picked.uid}
                label={t("lock.pin")}
                type="password"
                inputMode="numeric"
                autoComplete="off"
                dir="ltr"
                value={pin}
                onChange={(e) => setPin(e.target.value.replace(/\D/g, ""))}
                autoFocus
                required
              />
              <FailureLine text={failure} />
              <div className="wn-actions">
                <button type="submit" className="wn-button wn-primary" disabled={busy || pin === ""}>
                  {t("lock.signIn")}
                </button>
                <button type="button" className="wn-button" onClick={() => setPicked(null)}>
                  {t("lock.cancel")}
                </button>
              </div>
            </form>
          ) : null}
          <CashierLanguagePicker staffUid={picked?.uid ?? null} />
          <button type="button" className="wn-link" onClick={() => void signOutCloud()}>
            {t("lock.signOutShop")}
          </button>
        </section>
      </main>
    </div>
  );
}

