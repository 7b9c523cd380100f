import "./lock-screen.css";
import { Actions, Button } from "@wendrilo/ui";
import { useEffect, useMemo, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useSession } from "../../cloud/session/session-provider";
import { useCashierLanguage } from "../../i18n/language-provider";
import { useCloudAction } from "../onboarding/use-cloud-action";
import { useShop } from "../shop/shop-context";
import { SnapshotLoading } from "../../sync/ui/snapshot-loading";
import { useSyncRevision } from "../../sync/ui/sync-context";
import { activeStaff, type StaffChoice } from "./active-staff";
import { CashierLanguagePicker } from "./language-picker";
import { FailureLine } from "../failure-line";
import type { OfflineLock } from "../../staff/offline/offline-lock";
import { createStaffSignInController, type PadView } from "../../staff/offline/sign-in-controller";
import { PinPad } from "../../staff/offline/ui/pin-pad";
import { SecondStepForm } from "../../staff/offline/ui/second-step-form";

const FRESH_PAD: PadView = { notice: null, attemptsRemaining: null, lockedUntilMs: null };

interface LockScreenProps {
  banner: ReactNode;
  offlineLock: OfflineLock;
  onSignedIn: (idleMinutes: number, offline: boolean) => void;
}

// No staff member is signed in: pick one, type the PIN, sign in (offline when the cloud is out of reach).
export function LockScreen({ banner, offlineLock, onSignedIn }: LockScreenProps) {
  const { t } = useTranslation();
  const { client, signInStaff, signOutCloud } = useSession();
  const { handle, tenantId, deviceId } = useShop();
  // Staff arrive and change with the shop's data: read them again whenever sync applied something.
  const revision = useSyncRevision();
  const cashier = useCashierLanguage();
  const [staff, setStaff] = useState<StaffChoice[] | null>(null);
  const [picked, setPicked] = useState<StaffChoice | null>(null);
  const [pad, setPad] = useState<PadView>(FRESH_PAD);
  // The PIN the server accepted while it asks for a code as well; kept only until the code is in.
  const [secondStep, setSecondStep] = useState<{ pin: string } | null>(null);
  const { busy, failure, run } = useCloudAction();
  const signIn = useMemo(
    () =>
      createStaffSignInController({
        lock: offlineLock,
        replica: () => handle.driver,
        tenantUid: tenantId,
        deviceUid: deviceId,
        login: (body) => client.staffAuth.login(body),
        requestCode: (body) => client.staffAuthCodes.otpRequest(body),
        loginSecondStep: (body) => client.staffAuth.loginSecondStep(body),
        adopt: signInStaff,
      }),
    [offlineLock, handle, tenantId, deviceId, client, signInStaff],
  );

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
    setPad(FRESH_PAD);
    setSecondStep(null);
    void cashier.onStaffPicked(choice.uid);
  };

  const submit = (pin: string) => {
    if (!picked) return;
    void run(async () => {
      setPad(FRESH_PAD);
      const result = await signIn.submitPin(picked.uid, pin);
      if (result.kind === "pad") return setPad(result.view);
      if (result.kind === "second_step") {
        setSecondStep({ pin });
        await signIn.requestCode(picked.uid);
        return;
      }
      // The server's words go on the failure line; its count of attempts or its lockout onto the pad.
      if (result.kind === "refused" && result.pad) setPad(result.pad);
      if (result.kind !== "signed_in") throw result.error;
      onSignedIn(result.idleMinutes, result.offline);
      await cashier.rememberAtSignIn(picked.uid);
    });
  };

  const submitCode = (code: string) => {
    if (!picked || !secondStep) return;
    void run(async () => {
      const result = await signIn.submitCode(picked.uid, secondStep.pin, code);
      if (result.kind !== "signed_in") throw "error" in result ? result.error : new Error("sign-in refused");
      setSecondStep(null);
      onSignedIn(result.idleMinutes, result.offline);
      await cashier.rememberAtSignIn(picked.uid);
    });
  };

  return (
    <div className="wn-lock">
      {banner}
      <main className="wn-gate" id="wn-main">
        {/* Who, then the PIN beside it: the whole card stays inside a 768 px high window. */}
        <section className={picked ? "wn-card wn-lock-card wn-lock-picked" : "wn-card wn-lock-card"} aria-labelledby="wn-lock-title">
          <div className="wn-lock-people">
            <h1 id="wn-lock-title">{t("lock.title")}</h1>
            <SnapshotLoading />
            {staff === null ? <p role="status">{t("app.loading")}</p> : null}
            {staff?.length === 0 ? <p role="status">{t("lock.noStaff")}</p> : null}
            <ul className="wn-choices">
              {(staff ?? []).map((choice) => (
                <li key={choice.uid}>
                  <Button large className="wn-choice" aria-pressed={picked?.uid === choice.uid} onClick={() => pick(choice)}>
                    <bdi>{choice.name}</bdi>
                  </Button>
                </li>
              ))}
            </ul>
            <CashierLanguagePicker staffUid={picked?.uid ?? null} />
            <Button variant="quiet" onClick={() => void signOutCloud()}>
              {t("lock.signOutShop")}
            </Button>
          </div>
          {picked ? (
            <div className="wn-lock-entry">
              {secondStep ? (
                <SecondStepForm busy={busy} onSubmit={submitCode} />
              ) : (
                <PinPad
                  key={picked.uid}
                  label={t("lock.pin")}
                  method="pin"
                  busy={busy}
                  notice={pad.notice}
                  attemptsRemaining={pad.attemptsRemaining}
                  lockedUntilMs={pad.lockedUntilMs}
                  onSubmit={submit}
                />
              )}
              <FailureLine text={failure} />
              <Actions>
                <Button
                  onClick={() => {
                    setPicked(null);
                    setSecondStep(null);
                  }}
                >
                  {t("lock.cancel")}
                </Button>
              </Actions>
            </div>
          ) : null}
        </section>
      </main>
    </div>
  );
}

