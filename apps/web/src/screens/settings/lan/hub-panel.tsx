// Settings → About → the hub panel: this till serves the shop's other tills.
import { useEffect, useId, useMemo, useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { createHubPanelController } from "../../../lan/hub-panel-controller";
import type { LanHubPort } from "../../../lan/lan-hub-port";
import { groupedCode, hubStatusLine, validityMinutes } from "../../../lan/panel-rules";
import { ConfirmAction } from "./confirm-action";
import { NoticeLine } from "./notice-line";
import { deviceLabel } from "../../../app/device-label";
import { formatDate } from "../../../i18n/moment-format";

// The tills paired with this hub are other tills; the hub knows them by identifier only.
const OTHER_TILLS = { thisDevice: "", names: new Map<string, string>() };

export function HubPanel({ port, readOnlyReason }: { port: LanHubPort; readOnlyReason: string | null }) {
  const { t, i18n } = useTranslation();
  const id = useId();
  const controller = useMemo(() => createHubPanelController(port), [port]);
  const state = useSyncExternalStore(controller.state.subscribe, controller.state.get);
  // A failed read leaves the panel loading.
  useEffect(() => void controller.load().catch(() => undefined), [controller]);

  const { view, choice, notice, window, busy } = state;
  const locked = busy || readOnlyReason !== null;
  const reason = readOnlyReason ?? undefined;
  return (
    <section aria-labelledby={`${id}-title`} className="wn-settings-section" data-panel="lan-hub">
      <h3 id={`${id}-title`}>{t("lanHub.hub.title")}</h3>
      {view === null ? (
        <p role="status">{t("lanHub.loading")}</p>
      ) : (
        <>
          <NoticeLine notice={hubStatusLine(view)} tone={hubStatusLine(view).tone} />
          <label htmlFor={`${id}-interface`}>{t("lanHub.hub.interfaceLabel")}</label>
          <select
            id={`${id}-interface`}
            name="lan-interface"
            dir="ltr"
            value={choice}
            disabled={view.listening || view.interfaces.length === 0 || locked}
            aria-describedby={`${id}-interface-hint`}
            onChange={(event) => controller.choose(event.target.value)}
          >
            <option value="">{t("lanHub.hub.interfaceChoose")}</option>
            {view.interfaces.map((item) => (
              <option key={item.address} value={item.address}>
                {`${item.name} — ${item.address}`}
              </option>
            ))}
          </select>
          <p id={`${id}-interface-hint`} className="wn-detail">
            {t(view.listening ? "lanHub.hub.interfaceLocked" : view.interfaces.length === 0 ? "lanHub.hub.interfaceNone" : "lanHub.hub.interfaceHint")}
          </p>
          <div className="wn-actions">
            {view.listening ? (
              <button type="button" className="wn-button" name="lan-hub-off" disabled={locked} title={reason} onClick={() => void controller.turnOff()}>
                {t("lanHub.hub.turnOff")}
              </button>
            ) : (
              <button type="button" className="wn-button wn-primary" name="lan-hub-on" disabled={locked} title={reason} onClick={() => void controller.turnOn()}>
                {t("lanHub.hub.turnOn")}
              </button>
            )}
          </div>
          {readOnlyReason ? <p className="wn-detail">{readOnlyReason}</p> : null}
          <NoticeLine notice={notice} role="alert" />
          {view.listening && view.pinDigits ? (
            <div>
              <h4>{t("lanHub.hub.pinLabel")}</h4>
              <p dir="ltr" data-field="hub-pin">{view.pinDigits}</p>
              <p className="wn-detail">{t("lanHub.hub.pinHint")}</p>
            </div>
          ) : null}
          {view.listening ? (
            <>
              <button type="button" className="wn-button" name="lan-pairing-open" disabled={locked} title={reason} onClick={() => void controller.openPairing()}>
                {t("lanHub.hub.openPairing")}
              </button>
              {window ? (
                <div>
                  <h4>{t("lanHub.hub.pairingCode")}</h4>
                  <p dir="ltr" data-field="pairing-code">{groupedCode(window.code)}</p>
                  <p className="wn-detail">{t("lanHub.hub.pairingValidity", { minutes: validityMinutes(window.expiresInSeconds) })}</p>
                </div>
              ) : null}
              <h4>{t("lanHub.hub.pairedTitle")}</h4>
              {view.paired.length === 0 ? (
                <p>{t("lanHub.hub.pairedNone")}</p>
              ) : (
                <ul>
                  {view.paired.map((till) => (
                    <li key={till.deviceUid} data-device={till.deviceUid}>
                      {deviceLabel(t, till.deviceUid, OTHER_TILLS)} —{" "}
                      {t("lanHub.hub.pairedSince", { date: formatDate(till.pairedAt * 1000, i18n.language) })}{" "}
                      <ConfirmAction
                        label={t("lanHub.hub.revoke")}
                        question={t("lanHub.hub.revokeConfirm")}
                        cancel={t("lanHub.cancel")}
                        disabled={locked}
                        title={reason}
                        onConfirm={() => void controller.revoke(till.deviceUid)}
                      />
                    </li>
                  ))}
                </ul>
              )}
            </>
          ) : null}
        </>
      )}
    </section>
  );
}
