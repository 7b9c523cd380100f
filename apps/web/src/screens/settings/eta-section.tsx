// Settings → Egyptian e-receipts: the setup wizard, the taxpayer profile and its connection test, the
// receipt devices, and the receipts the cloud submitted for them.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { EtaSettingsController, EtaView } from "../../eta/settings-controller";
import { emptyDeviceForm, ENVIRONMENTS, SIGNING_MODES, taxpayerFormFrom, type DeviceForm, type TaxpayerForm } from "../../eta/setup-rules";
import { EtaForm } from "./eta-form";
import type { FieldSpec } from "./eta-form-fields";
import { useLoad } from "./use-load";
import { formatDateTime } from "../../i18n/moment-format";
import { formatNumber } from "../../i18n/number-format";
import { Actions, Button, DataTable, Notice } from "@wendrilo/ui";

const held = (isHeld: boolean) => (isHeld ? "eta.devices.held" : "eta.devices.missing");

const environment = { kind: "choice", options: ENVIRONMENTS, optionTexts: "eta.environments" } as const;

const TAXPAYER_FIELDS: readonly FieldSpec<TaxpayerForm>[] = [
  { name: "environment", ...environment },
  { name: "registrationNumber", kind: "digits" },
  { name: "name", kind: "text" },
  { name: "activityCode", kind: "digits" },
  { name: "country", kind: "text" },
  { name: "governate", kind: "text" },
  { name: "regionCity", kind: "text" },
  { name: "street", kind: "text" },
  { name: "buildingNumber", kind: "text" },
  { name: "postalCode", kind: "text" },
  { name: "floor", kind: "text" },
  { name: "room", kind: "text" },
  { name: "landmark", kind: "text" },
  { name: "additionalInformation", kind: "text" },
  { name: "signingMode", kind: "choice", options: SIGNING_MODES, optionTexts: "eta.signingModes" },
  { name: "clientId", kind: "text" },
  { name: "clientSecret", kind: "secret" },
];

const DEVICE_FIELDS: readonly FieldSpec<DeviceForm>[] = [
  { name: "name", kind: "text" },
  { name: "environment", ...environment },
  { name: "issuerRin", kind: "digits" },
  { name: "branchCode", kind: "text" },
  { name: "branchUid", kind: "text" },
  { name: "activityCode", kind: "digits" },
  { name: "serial", kind: "text" },
  { name: "posOsVersion", kind: "text" },
  { name: "posModelFramework", kind: "text" },
  { name: "clientId", kind: "text" },
  { name: "clientSecret", kind: "secret" },
  { name: "presharedKey", kind: "secret" },
];

function Steps({ view }: { view: EtaView }) {
  const { t } = useTranslation();
  return (
    <ol className="wn-wizard">
      {view.steps.map((step) => (
        <li key={step.id} data-step={step.id} data-status={step.status}>
          {t(`eta.wizard.steps.${step.id}`)} — {t(`eta.wizard.status.${step.status}`)}
        </li>
      ))}
    </ol>
  );
}

export function EtaSection({ controller }: { controller: EtaSettingsController }) {
  const { t, i18n } = useTranslation();
  const [loaded, reload] = useLoad(controller.load);
  const [message, setMessage] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  if (loaded.state === "loading") return <p role="status">{t("app.loading")}</p>;
  if (loaded.state === "failed") return <p role="alert">{t("eta.loadFailed")}</p>;
  const view = loaded.value;

  const test = async (run: () => Promise<{ ok: boolean; message: string }>, ok: string, failed: string, extra: Record<string, string> = {}) => {
    setBusy(true);
    setMessage(null);
    const answer = await run();
    setBusy(false);
    setMessage(t(answer.ok ? ok : failed, { ...extra, message: answer.message }));
    reload();
  };

  return (
    <section aria-labelledby="wn-eta-title" className="wn-settings-section">
      <h2 id="wn-eta-title">{t("settings.sections.eta")}</h2>
      <p>{t("eta.intro")}</p>

      <h3>{t("eta.wizard.title")}</h3>
      <Steps view={view} />

      <EtaForm
        title={t("eta.taxpayer.title")}
        texts="eta.taxpayer"
        fields={TAXPAYER_FIELDS}
        initial={taxpayerFormFrom(view.taxpayer)}
        submit={t("eta.taxpayer.save")}
        saved={t("eta.taxpayer.saved")}
        send={controller.saveTaxpayer}
        afterSave={(form) => ({ ...form, clientSecret: "" })}
        onSaved={reload}
      >
        {view.taxpayer?.hasClientSecret ? <p>{t("eta.taxpayer.secretHeld")}</p> : null}
      </EtaForm>
      <Actions>
        <Button disabled={busy || view.taxpayer === null} onClick={() => void test(controller.testConnection, "eta.taxpayer.testOk", "eta.taxpayer.testFailed")}>
          {t("eta.taxpayer.test")}
        </Button>
      </Actions>

      <h3>{t("eta.devices.title")}</h3>
      <DataTable
        label={t("eta.devices.title")}
        columns={[
          {
            key: "device",
            header: t("eta.columns.device"),
            cell: (device) => <bdi>{t("eta.devices.entry", { name: device.name, serial: device.serial, status: t(`eta.devices.status.${device.status}`) })}</bdi>,
          },
          {
            key: "details",
            header: t("eta.columns.details"),
            cell: (device) => (
              <span className="wn-muted">
                <bdi>
                  {t("eta.devices.details", {
                    environment: t(`eta.environments.${device.environment}`),
                    issuerRin: device.issuerRin,
                    branchCode: device.branchCode,
                    activityCode: device.activityCode ?? t("eta.submissions.unknown"),
                    posOsVersion: device.posOsVersion,
                    posModelFramework: device.posModelFramework,
                    clientId: device.clientId,
                  })}
                </bdi>{" "}
                {t("eta.devices.secrets", { clientSecret: t(held(device.hasClientSecret)), presharedKey: t(held(device.hasPresharedKey)) })}
                {device.lastTestedAt ? ` (${t("eta.devices.tested", { at: formatDateTime(device.lastTestedAt, i18n.language) })})` : null}
              </span>
            ),
          },
        ]}
        rows={view.devices}
        rowKey={(device) => device.uid}
        rowData={(device) => ({ "data-device-status": device.status })}
        emptyText={t("eta.devices.none")}
        rowActions={{
          header: t("eta.columns.test"),
          cell: (device) => (
            <Button disabled={busy} onClick={() => void test(() => controller.testDevice(device.uid), "eta.devices.testOk", "eta.devices.testFailed", { serial: device.serial })}>
              {t("eta.devices.test", { serial: device.serial })}
            </Button>
          ),
        }}
      />
      {message ? <Notice className="wn-eta-message">{message}</Notice> : null}

      <EtaForm
        title={t("eta.devices.add")}
        texts="eta.devices"
        fields={DEVICE_FIELDS}
        initial={emptyDeviceForm()}
        submit={t("eta.devices.register")}
        saved={t("eta.devices.registered")}
        send={controller.registerDevice}
        afterSave={() => emptyDeviceForm()}
        onSaved={reload}
      />

      <h3>{t("eta.submissions.title")}</h3>
      <DataTable
        label={t("eta.submissions.title")}
        columns={[
          {
            key: "receipt",
            header: t("eta.columns.receipt"),
            cell: (s) => <bdi>{t("eta.submissions.entry", { number: s.receiptNumber, status: t(`eta.submissions.status.${s.status}`) })}</bdi>,
          },
          {
            key: "details",
            header: t("eta.columns.details"),
            cell: (s) =>
              t("eta.submissions.details", {
                validation: s.validationStatus ? t(`eta.submissions.validation.${s.validationStatus}`) : t("eta.submissions.unknown"),
                attempts: formatNumber(s.attempts, i18n.language),
                issuedAt: formatDateTime(s.issuedAt, i18n.language) || t("eta.submissions.unknown"),
                submittedAt: (s.submittedAt && formatDateTime(s.submittedAt, i18n.language)) || t("eta.submissions.unknown"),
                hoursToDeadline: s.hoursToDeadline === null ? t("eta.submissions.unknown") : formatNumber(s.hoursToDeadline, i18n.language),
              }),
          },
          {
            key: "ids",
            header: t("eta.columns.ids"),
            cell: (s) => (
              <bdi className="wn-muted">
                {t("eta.submissions.ids", {
                  receiptUuid: s.receiptUuid,
                  submissionUuid: s.submissionUuid ?? t("eta.submissions.unknown"),
                  longId: s.longId ?? t("eta.submissions.unknown"),
                })}
              </bdi>
            ),
          },
        ]}
        rows={view.submissions}
        rowKey={(s) => s.uid}
        emptyText={t("eta.submissions.none")}
      />
    </section>
  );
}
