// Settings → e-invoicing (Saudi shops): the shop's VAT number, the onboarding wizard, the stamp key on
// this till, the filing countdown and what waits to be filed. Filing runs on a timer while it is open.
import { useCallback, useEffect, useId, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { WIZARD_ACTIONS, type EInvoicingController, type EInvoicingView, type WizardAction } from "../../zatca/e-invoicing-controller";
import { realScheduler } from "../../sync/engine/scheduler";
import { deniedText } from "../../app/denied-text";
import { createFilingTimer } from "../../zatca/filing-timer";
import { EGS_UNIT_ACTIONS, EGS_UNIT_STATUSES, WIZARD_REASONS, enumText } from "../../i18n/enumerations";

const isWizardAction = (next: string | null): next is WizardAction => (WIZARD_ACTIONS as readonly string[]).includes(next ?? "");

function Countdown({ view }: { view: EInvoicingView }) {
  const { t } = useTranslation();
  const { severity, pendingCount, hoursRemaining } = view.compliance;
  const hours = hoursRemaining === null ? 0 : Math.max(0, Math.floor(hoursRemaining));
  return (
    <p className={`wn-countdown wn-countdown-${severity}`} role={severity === "overdue" || severity === "due_soon" ? "alert" : "status"}>
      {t(`zatca.countdown.${severity}`, { count: pendingCount, hours })}
    </p>
  );
}

export function EInvoicingSection({ controller }: { controller: EInvoicingController }) {
  const { t } = useTranslation();
  const id = useId();
  const [view, setView] = useState<EInvoicingView | null>(null);
  const [failed, setFailed] = useState(false);
  const [busy, setBusy] = useState(false);
  const [vat, setVat] = useState("");
  const [message, setMessage] = useState<string | null>(null);
  const [replace, setReplace] = useState(false);
  const [otp, setOtp] = useState("");

  const reload = useCallback(
    () =>
      controller.load().then(
        (loaded) => {
          setView(loaded);
          setVat((typed) => typed || loaded.vatNumber);
          return loaded;
        },
        () => {
          setFailed(true);
          return null;
        },
      ),
    [controller],
  );

  const fileNow = useCallback(
    async (loaded: EInvoicingView | null) => {
      const ran = loaded ? await controller.fileNow(loaded.unit).catch(() => null) : null;
      if (ran && ran.invoices.filed + ran.creditNotes.filed > 0) await reload();
      return ran;
    },
    [controller, reload],
  );

  // Each run reads the section afresh, so a unit that became active meanwhile is filed with.
  const filing = useMemo(() => createFilingTimer(async () => fileNow(await reload()), realScheduler), [reload, fileNow]);

  useEffect(() => {
    filing.start();
    return () => filing.stop();
  }, [filing]);

  const act = async (step: () => Promise<string | null>) => {
    setBusy(true);
    setMessage(null);
    try {
      setMessage(await step());
    } catch (error) {
      const denied = deniedText(t, error);
      if (denied === null) throw error;
      setMessage(denied);
    } finally {
      setBusy(false);
      await reload();
    }
  };

  if (failed) return <p role="alert">{t("zatca.loadFailed")}</p>;
  if (!view) return <p role="status">{t("app.loading")}</p>;
  const unit = view.unit;
  return (
    <section aria-labelledby={`${id}-title`} className="wn-settings-section">
      <h2 id={`${id}-title`}>{t("settings.sections.zatca")}</h2>

      <h3>{t("zatca.vat.title")}</h3>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          void act(async () => ((await controller.saveVatNumber(vat)) ? t("zatca.vat.saved") : t("zatca.vat.invalid")));
        }}
      >
        <label htmlFor={`${id}-vat`}>{t("zatca.vat.label")}</label>
        <input id={`${id}-vat`} name="vat" inputMode="numeric" dir="ltr" maxLength={15} value={vat} onChange={(e) => setVat(e.target.value.replace(/\D/g, ""))} />
        <button type="submit" className="wn-button" disabled={busy}>
          {t("zatca.vat.save")}
        </button>
      </form>

      <h3>{t("zatca.wizard.title")}</h3>
      {!view.unitsReachable ? <p>{t("zatca.wizard.unitsUnreachable")}</p> : unit ? <p>{t("zatca.wizard.unit", { name: unit.name, status: enumText(t, EGS_UNIT_STATUSES, unit.status) })}</p> : <p>{t("zatca.wizard.noUnit")}</p>}
      <ol className="wn-wizard">
        {view.steps.map((step) => (
          <li key={step.id} data-step={step.id} data-status={step.status}>
            {t(`zatca.wizard.steps.${step.id}`)} — {t(`zatca.wizard.status.${step.status}`)}
            {step.reason ? <span className="wn-muted"> ({enumText(t, WIZARD_REASONS, step.reason)})</span> : null}
            {isWizardAction(step.next) ? (
              <>
                {step.next === "provide_otp" ? (
                  <>
                    <label htmlFor={`${id}-otp`}>{t("zatca.wizard.otp")}</label>
                    <input id={`${id}-otp`} inputMode="numeric" dir="ltr" maxLength={6} value={otp} onChange={(e) => setOtp(e.target.value.replace(/\D/g, ""))} />
                  </>
                ) : null}
                <button
                  type="button"
                  className="wn-button"
                  disabled={busy}
                  onClick={() => {
                    const action = step.next as WizardAction;
                    void act(async () => {
                      try {
                        await controller.step(action, unit, { otp });
                        return null;
                      } catch (error) {
                        return deniedText(t, error) ?? t("zatca.wizard.failed", { reason: error instanceof Error ? error.message : String(error) });
                      }
                    });
                  }}
                >
                  {t(`zatca.wizard.actions.${step.next}`)}
                </button>
              </>
            ) : null}
          </li>
        ))}
      </ol>
      {view.attention ? <p role="status">{t("zatca.wizard.attention", { action: enumText(t, EGS_UNIT_ACTIONS, view.attention) })}</p> : null}

      <h3>{t("zatca.custody.title")}</h3>
      <p data-custody={view.custody}>{view.vaultAvailable ? t(`zatca.custody.${view.custody}`) : t("zatca.custody.unavailable")}</p>
      {unit && view.vaultAvailable ? (
        <>
          {view.custody !== "absent" ? (
            <label>
              <input type="checkbox" checked={replace} onChange={(e) => setReplace(e.target.checked)} /> {t("zatca.custody.replace")}
            </label>
          ) : null}
          <button
            type="button"
            className="wn-button"
            id="wn-zatca-activate"
            disabled={busy || (view.custody !== "absent" && !replace)}
            onClick={() =>
              void act(async () => {
                try {
                  const adopted = await controller.adopt(unit.uid, replace);
                  const activated = t("zatca.custody.activated", { icv: adopted.chainIcv });
                  return adopted.durability === "persistent" ? activated : `${activated} ${t("zatca.custody.notDurable")}`;
                } catch (error) {
                  return deniedText(t, error) ?? t("zatca.custody.failed", { reason: error instanceof Error ? error.message : String(error) });
                }
              })
            }
          >
            {t("zatca.custody.activate")}
          </button>
        </>
      ) : null}

      <h3>{t("zatca.unfiled.title")}</h3>
      <Countdown view={view} />
      {view.unfiled.length === 0 ? (
        <p>{t("zatca.unfiled.none")}</p>
      ) : (
        <ul className="wn-unfiled">
          {view.unfiled.map((doc) => (
            <li key={`${doc.kind}-${doc.uid}`}>
              {t(`zatca.unfiled.${doc.kind}`, { number: doc.number })} — {doc.reason ?? t("zatca.unfiled.noReason")}
            </li>
          ))}
        </ul>
      )}
      <button
        type="button"
        className="wn-button"
        disabled={busy}
        onClick={() =>
          void act(async () => {
            const ran = await filing.runNow();
            return ran ? t("zatca.unfiled.filed", { filed: ran.invoices.filed + ran.creditNotes.filed, unfilable: ran.invoices.unfilable + ran.creditNotes.unfilable }) : null;
          })
        }
      >
        {t("zatca.unfiled.fileNow")}
      </button>
      {message ? (
        <p role="status" className="wn-zatca-message">
          {message}
        </p>
      ) : null}
    </section>
  );
}
