// Settings → e-invoicing (Saudi shops): the shop's VAT number, the onboarding wizard, the stamp key on
// this till, the filing countdown and what waits to be filed. Filing runs on a timer while it is open.
import { useCallback, useEffect, useId, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { WIZARD_ACTIONS, type EInvoicingController, type EInvoicingView, type WizardAction } from "../../zatca/e-invoicing-controller";
import { realScheduler } from "../../sync/engine/scheduler";
import { deniedText } from "../../app/denied-text";
import { createFilingTimer } from "../../zatca/filing-timer";
import { EGS_UNIT_ACTIONS, EGS_UNIT_STATUSES, WIZARD_REASONS, enumText } from "../../i18n/enumerations";
import { Actions, Button, Card, Checkbox, DataTable, FormGrid, latinDigits, Notice, TextField, type Tone } from "@wendrilo/ui";

const isWizardAction = (next: string | null): next is WizardAction => (WIZARD_ACTIONS as readonly string[]).includes(next ?? "");

const COUNTDOWN_TONES: Record<EInvoicingView["compliance"]["severity"], Tone> = { clear: "success", pending: "info", due_soon: "warning", overdue: "error" };

function Countdown({ view }: { view: EInvoicingView }) {
  const { t } = useTranslation();
  const { severity, pendingCount, hoursRemaining } = view.compliance;
  const hours = hoursRemaining === null ? 0 : Math.max(0, Math.floor(hoursRemaining));
  return <Notice tone={COUNTDOWN_TONES[severity]}>{t(`zatca.countdown.${severity}`, { count: pendingCount, hours })}</Notice>;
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
  const step = (action: WizardAction) =>
    void act(async () => {
      try {
        await controller.step(action, unit, { otp });
        return null;
      } catch (error) {
        return deniedText(t, error) ?? t("zatca.wizard.failed", { reason: error instanceof Error ? error.message : String(error) });
      }
    });
  const activate = () =>
    void act(async () => {
      if (!unit) return null;
      try {
        const adopted = await controller.adopt(unit.uid, replace);
        const activated = t("zatca.custody.activated", { icv: adopted.chainIcv });
        return adopted.durability === "persistent" ? activated : `${activated} ${t("zatca.custody.notDurable")}`;
      } catch (error) {
        return deniedText(t, error) ?? t("zatca.custody.failed", { reason: error instanceof Error ? error.message : String(error) });
      }
    });
  return (
    <section aria-labelledby={`${id}-title`} className="wn-settings-section">
      <h2 id={`${id}-title`}>{t("settings.sections.zatca")}</h2>
      {message ? (
        <Notice className="wn-zatca-message" data-message="zatca">
          {message}
        </Notice>
      ) : null}

      <Card>
        <h3>{t("zatca.vat.title")}</h3>
        <form
          onSubmit={(e) => {
            e.preventDefault();
            void act(async () => ((await controller.saveVatNumber(vat)) ? t("zatca.vat.saved") : t("zatca.vat.invalid")));
          }}
        >
          <FormGrid>
            <TextField label={t("zatca.vat.label")} name="vat" inputMode="numeric" dir="ltr" maxLength={15} value={vat} onChange={(typed) => setVat(latinDigits(typed).replace(/\D/g, ""))} />
          </FormGrid>
          <Actions>
            <Button type="submit" disabled={busy}>
              {t("zatca.vat.save")}
            </Button>
          </Actions>
        </form>
      </Card>

      <Card>
        <h3>{t("zatca.wizard.title")}</h3>
        {!view.unitsReachable ? <p>{t("zatca.wizard.unitsUnreachable")}</p> : unit ? <p>{t("zatca.wizard.unit", { name: unit.name, status: enumText(t, EGS_UNIT_STATUSES, unit.status) })}</p> : <p>{t("zatca.wizard.noUnit")}</p>}
        <ol className="wn-wizard">
          {view.steps.map((item) => (
            <li key={item.id} data-step={item.id} data-status={item.status}>
              {t(`zatca.wizard.steps.${item.id}`)} — {t(`zatca.wizard.status.${item.status}`)}
              {item.reason ? <span className="wn-muted"> ({enumText(t, WIZARD_REASONS, item.reason)})</span> : null}
              {isWizardAction(item.next) ? (
                <FormGrid>
                  {item.next === "provide_otp" ? (
                    <TextField label={t("zatca.wizard.otp")} inputMode="numeric" dir="ltr" maxLength={6} value={otp} onChange={(typed) => setOtp(latinDigits(typed).replace(/\D/g, ""))} />
                  ) : null}
                  <Actions>
                    <Button disabled={busy} onClick={() => step(item.next as WizardAction)}>
                      {t(`zatca.wizard.actions.${item.next}`)}
                    </Button>
                  </Actions>
                </FormGrid>
              ) : null}
            </li>
          ))}
        </ol>
        {view.attention ? <Notice tone="warning">{t("zatca.wizard.attention", { action: enumText(t, EGS_UNIT_ACTIONS, view.attention) })}</Notice> : null}
      </Card>

      <Card>
        <h3>{t("zatca.custody.title")}</h3>
        <p data-custody={view.custody}>{view.vaultAvailable ? t(`zatca.custody.${view.custody}`) : t("zatca.custody.unavailable")}</p>
        {unit && view.vaultAvailable ? (
          <>
            {view.custody !== "absent" ? <Checkbox label={t("zatca.custody.replace")} checked={replace} onChange={setReplace} /> : null}
            <Actions>
              <Button id="wn-zatca-activate" disabled={busy || (view.custody !== "absent" && !replace)} onClick={activate}>
                {t("zatca.custody.activate")}
              </Button>
            </Actions>
          </>
        ) : null}
      </Card>

      <Card>
        <h3>{t("zatca.unfiled.title")}</h3>
        <Countdown view={view} />
        <DataTable
          label={t("zatca.unfiled.title")}
          columns={[
            { key: "document", header: t("zatca.unfiled.document"), cell: (doc) => <bdi>{t(`zatca.unfiled.${doc.kind}`, { number: doc.number })}</bdi> },
            { key: "reason", header: t("zatca.unfiled.reason"), cell: (doc) => doc.reason ?? t("zatca.unfiled.noReason") },
          ]}
          rows={view.unfiled}
          rowKey={(doc) => `${doc.kind}-${doc.uid}`}
          emptyText={t("zatca.unfiled.none")}
        />
        <Actions>
          <Button
            disabled={busy}
            onClick={() =>
              void act(async () => {
                const ran = await filing.runNow();
                return ran ? t("zatca.unfiled.filed", { filed: ran.invoices.filed + ran.creditNotes.filed, unfilable: ran.invoices.unfilable + ran.creditNotes.unfilable }) : null;
              })
            }
          >
            {t("zatca.unfiled.fileNow")}
          </Button>
        </Actions>
      </Card>
    </section>
  );
}
