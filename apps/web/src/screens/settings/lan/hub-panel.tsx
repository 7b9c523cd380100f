// Settings → About → the hub panel: this till serves the shop's other tills.
import { useEffect, useId, useMemo, useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { createHubPanelController } from "../../../lan/hub-panel-controller";
import type { LanHubPort } from "../../../lan/lan-hub-port";
import { groupedCode, hubStatusLine, validityMinutes } from "../../../lan/panel-rules";
import { ConfirmAction } from "./confirm-action";
import { NoticeLine } from "./notice-line";
import { deviceLabel } from "../../../app/device-label";
import { OTHER_TILLS } from "./other-tills";
import { DateText } from "../../../i18n/shown-text";
import { Actions, Button, DataTable, FormGrid, SelectField, Stat, Stats } from "@wendrilo/ui";


export function HubPanel({ port, readOnlyReason }: { port: LanHubPort; readOnlyReason: string | null }) {
  const { t } = useTranslation();
  const id = useId();
  const controller = useMemo(() => createHubPanelController(port), [port]);
  const state = useSyncExternalStore(controller.state.subscribe, controller.state.get);
  // A failed read leaves the panel loading.
  useEffect(() => void controller.load().catch(() => undefined), [controller]);

  const { view, choice, notice, window, busy } = state;
  const locked = busy || readOnlyReason !== null;
  const reason = readOnlyReason ?? undefined;
  const status = view === null ? null : hubStatusLine(view);
  return (
    <section aria-labelledby={`${id}-title`} className="wn-card" data-panel="lan-hub">
      <h3 id={`${id}-title`}>{t("lanHub.hub.title")}</h3>
      {view === null || status === null ? (
        <p role="status">{t("lanHub.loading")}</p>
      ) : (
        <>
          <NoticeLine notice={status} tone={status.tone} />
          <FormGrid>
            <SelectField
              label={t("lanHub.hub.interfaceLabel")}
              hint={t(view.listening ? "lanHub.hub.interfaceLocked" : view.interfaces.length === 0 ? "lanHub.hub.interfaceNone" : "lanHub.hub.interfaceHint")}
              name="lan-interface"
              dir="ltr"
              value={choice}
              disabled={view.listening || view.interfaces.length === 0 || locked}
              onChange={controller.choose}
            >
              <option value="">{t("lanHub.hub.interfaceChoose")}</option>
              {view.interfaces.map((item) => (
                <option key={item.address} value={item.address}>
                  {`${item.name} — ${item.address}`}
                </option>
              ))}
            </SelectField>
          </FormGrid>
          <Actions>
            {view.listening ? (
              <Button name="lan-hub-off" disabled={locked} title={reason} onClick={() => void controller.turnOff()}>
                {t("lanHub.hub.turnOff")}
              </Button>
            ) : (
              <Button variant="primary" name="lan-hub-on" disabled={locked} title={reason} onClick={() => void controller.turnOn()}>
                {t("lanHub.hub.turnOn")}
              </Button>
            )}
            {view.listening ? (
              <Button name="lan-pairing-open" disabled={locked} title={reason} onClick={() => void controller.openPairing()}>
                {t("lanHub.hub.openPairing")}
              </Button>
            ) : null}
          </Actions>
          {readOnlyReason ? <p className="wn-field-hint">{readOnlyReason}</p> : null}
          <NoticeLine notice={notice} />
          {view.listening ? (
            <Stats>
              {view.pinDigits ? <Stat label={t("lanHub.hub.pinLabel")} value={<span data-field="hub-pin">{view.pinDigits}</span>} /> : null}
              {window ? <Stat label={t("lanHub.hub.pairingCode")} value={<span data-field="pairing-code">{groupedCode(window.code)}</span>} /> : null}
            </Stats>
          ) : null}
          {view.listening && view.pinDigits ? <p className="wn-field-hint">{t("lanHub.hub.pinHint")}</p> : null}
          {view.listening && window ? <p className="wn-field-hint">{t("lanHub.hub.pairingValidity", { minutes: validityMinutes(window.expiresInSeconds) })}</p> : null}
          {view.listening ? (
            <>
              <h4>{t("lanHub.hub.pairedTitle")}</h4>
              <DataTable
                label={t("lanHub.hub.pairedTitle")}
                columns={[
                  { key: "till", header: t("lanHub.hub.tillColumn"), cell: (till) => deviceLabel(t, till.deviceUid, OTHER_TILLS) },
                  { key: "since", header: t("lanHub.hub.sinceColumn"), cell: (till) => <DateText at={till.pairedAt * 1000} /> },
                ]}
                rows={view.paired}
                rowKey={(till) => till.deviceUid}
                rowData={(till) => ({ "data-device": till.deviceUid })}
                emptyText={t("lanHub.hub.pairedNone")}
                rowActions={{
                  header: t("lanHub.hub.revoke"),
                  cell: (till) => (
                    <ConfirmAction
                      label={t("lanHub.hub.revoke")}
                      question={t("lanHub.hub.revokeConfirm")}
                      cancel={t("lanHub.cancel")}
                      disabled={locked}
                      title={reason}
                      onConfirm={() => void controller.revoke(till.deviceUid)}
                    />
                  ),
                }}
              />
            </>
          ) : null}
        </>
      )}
    </section>
  );
}
