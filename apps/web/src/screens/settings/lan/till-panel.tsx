// Settings → About → the till panel: this till pairs with a hub by address, code and pin digits.
import { useEffect, useId, useMemo, useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import type { LanHubPort } from "../../../lan/lan-hub-port";
import { hubKey, text } from "../../../lan/panel-rules";
import { createTillPanelController } from "../../../lan/till-panel-controller";
import { ConfirmAction } from "./confirm-action";
import { NoticeLine } from "./notice-line";

export function TillPanel({ port, deviceUid, readOnlyReason }: { port: LanHubPort; deviceUid: string; readOnlyReason: string | null }) {
  const { t } = useTranslation();
  const id = useId();
  const controller = useMemo(() => createTillPanelController(port, deviceUid), [port, deviceUid]);
  const state = useSyncExternalStore(controller.state.subscribe, controller.state.get);
  useEffect(() => void controller.load(), [controller]);

  const { probed, busy } = state;
  const locked = busy || readOnlyReason !== null;
  const reason = readOnlyReason ?? undefined;
  return (
    <section aria-labelledby={`${id}-title`} className="wn-settings-section" data-panel="lan-till">
      <h3 id={`${id}-title`}>{t("lanHub.till.title")}</h3>
      <p>{t("lanHub.till.thisTill", { uid: deviceUid })}</p>
      {probed === null ? (
        <form
          onSubmit={(event) => {
            event.preventDefault();
            if (!locked) void controller.probe();
          }}
        >
          <label htmlFor={`${id}-host`}>{t("lanHub.till.hostLabel")}</label>
          <input
            id={`${id}-host`}
            name="lan-hub-address"
            dir="ltr"
            autoComplete="off"
            value={state.address}
            aria-describedby={`${id}-host-hint`}
            aria-invalid={state.hostInvalid}
            onChange={(event) => controller.setAddress(event.target.value)}
          />
          <p id={`${id}-host-hint`} className="wn-detail">
            {t("lanHub.till.hostHint", { port: state.defaultPort })}
          </p>
          {state.hostInvalid ? <NoticeLine notice={text("till.hostInvalid")} role="alert" /> : null}
          <button type="submit" className="wn-button wn-primary" name="lan-probe" disabled={locked} title={reason}>
            {t("lanHub.till.probe")}
          </button>
        </form>
      ) : (
        <form
          onSubmit={(event) => {
            event.preventDefault();
            if (!busy && state.code.trim() !== "") void controller.confirm();
          }}
        >
          <h4>{t("lanHub.till.pinTitle")}</h4>
          <p dir="ltr" data-field="probed-pin">{probed.pinDigits}</p>
          <p>{t("lanHub.till.pinInstructions")}</p>
          <label htmlFor={`${id}-code`}>{t("lanHub.till.codeLabel")}</label>
          <input
            id={`${id}-code`}
            name="lan-pairing-code"
            dir="ltr"
            inputMode="numeric"
            autoComplete="off"
            value={state.code}
            aria-describedby={`${id}-code-hint`}
            onChange={(event) => controller.setCode(event.target.value)}
          />
          <p id={`${id}-code-hint`} className="wn-detail">
            {t("lanHub.till.codeHint")}
          </p>
          <button type="submit" className="wn-button wn-primary" name="lan-pin-confirm" disabled={busy || state.code.trim() === ""}>
            {t("lanHub.till.pinConfirm")}
          </button>{" "}
          <button type="button" className="wn-button" name="lan-pin-reject" disabled={busy} onClick={() => controller.reject()}>
            {t("lanHub.till.pinReject")}
          </button>
        </form>
      )}
      {readOnlyReason ? <p className="wn-detail">{readOnlyReason}</p> : null}
      <NoticeLine notice={state.notice} role="alert" />
      <h4>{t("lanHub.till.pairedTitle")}</h4>
      {state.hubs.length === 0 ? (
        <p>{t("lanHub.till.pairedNone")}</p>
      ) : (
        <ul>
          {state.hubs.map((hub) => (
            <li key={hubKey(hub)} data-hub={hubKey(hub)}>
              <strong>{hub.hubName}</strong> <span dir="ltr">{hubKey(hub)}</span> <span dir="ltr">{hub.pinDigits}</span>{" "}
              <button type="button" className="wn-button" name="lan-check" onClick={() => void controller.check(hub)}>
                {t("lanHub.till.check")}
              </button>{" "}
              <ConfirmAction
                label={t("lanHub.till.forget")}
                question={t("lanHub.till.forgetConfirm")}
                cancel={t("lanHub.cancel")}
                disabled={locked}
                title={reason}
                onConfirm={() => void controller.forget(hub)}
              />
              <NoticeLine notice={state.messages[hubKey(hub)] ?? null} />
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
