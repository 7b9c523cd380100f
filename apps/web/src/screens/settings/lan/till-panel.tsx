// Settings → About → the till panel: this till pairs with a hub by address, code and pin digits.
import { useEffect, useId, useMemo, useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import type { LanHubPort } from "../../../lan/lan-hub-port";
import { hubKey, text } from "../../../lan/panel-rules";
import { createTillPanelController } from "../../../lan/till-panel-controller";
import { ConfirmAction } from "./confirm-action";
import { NoticeLine, useNoticeText } from "./notice-line";
import { deviceLabel } from "../../../app/device-label";
import { OTHER_TILLS } from "./other-tills";
import { Actions, Button, DataTable, FormGrid, Stat, Stats, TextField } from "@wendrilo/ui";


export function TillPanel({ port, deviceUid, readOnlyReason }: { port: LanHubPort; deviceUid: string; readOnlyReason: string | null }) {
  const { t } = useTranslation();
  const textOf = useNoticeText();
  const id = useId();
  const controller = useMemo(() => createTillPanelController(port, deviceUid), [port, deviceUid]);
  const state = useSyncExternalStore(controller.state.subscribe, controller.state.get);
  useEffect(() => void controller.load(), [controller]);

  const { probed, busy } = state;
  const locked = busy || readOnlyReason !== null;
  const reason = readOnlyReason ?? undefined;
  return (
    <section aria-labelledby={`${id}-title`} className="wn-card" data-panel="lan-till">
      <h3 id={`${id}-title`}>{t("lanHub.till.title")}</h3>
      <p>{t("lanHub.till.thisTill", { name: deviceLabel(t, deviceUid, OTHER_TILLS) })}</p>
      {probed === null ? (
        <form
          onSubmit={(event) => {
            event.preventDefault();
            if (!locked) void controller.probe();
          }}
        >
          <FormGrid>
            <TextField
              label={t("lanHub.till.hostLabel")}
              hint={t("lanHub.till.hostHint", { port: state.defaultPort })}
              error={state.hostInvalid ? textOf(text("till.hostInvalid")) : undefined}
              name="lan-hub-address"
              dir="ltr"
              autoComplete="off"
              value={state.address}
              onChange={controller.setAddress}
            />
          </FormGrid>
          <Actions>
            <Button type="submit" variant="primary" name="lan-probe" disabled={locked} title={reason}>
              {t("lanHub.till.probe")}
            </Button>
          </Actions>
        </form>
      ) : (
        <form
          onSubmit={(event) => {
            event.preventDefault();
            if (!busy && state.code.trim() !== "") void controller.confirm();
          }}
        >
          <Stats>
            <Stat label={t("lanHub.till.pinTitle")} value={<span data-field="probed-pin">{probed.pinDigits}</span>} />
          </Stats>
          <p>{t("lanHub.till.pinInstructions")}</p>
          <FormGrid>
            <TextField
              label={t("lanHub.till.codeLabel")}
              hint={t("lanHub.till.codeHint")}
              name="lan-pairing-code"
              dir="ltr"
              inputMode="numeric"
              autoComplete="off"
              value={state.code}
              onChange={controller.setCode}
            />
          </FormGrid>
          <Actions>
            <Button type="submit" variant="primary" name="lan-pin-confirm" disabled={busy || state.code.trim() === ""}>
              {t("lanHub.till.pinConfirm")}
            </Button>
            <Button name="lan-pin-reject" disabled={busy} onClick={() => controller.reject()}>
              {t("lanHub.till.pinReject")}
            </Button>
          </Actions>
        </form>
      )}
      {readOnlyReason ? <p className="wn-field-hint">{readOnlyReason}</p> : null}
      <NoticeLine notice={state.notice} />
      <h4>{t("lanHub.till.pairedTitle")}</h4>
      <DataTable
        label={t("lanHub.till.pairedTitle")}
        columns={[
          { key: "hub", header: t("lanHub.till.hubColumn"), cell: (hub) => <bdi>{hub.hubName}</bdi> },
          { key: "address", header: t("lanHub.till.hostLabel"), cell: (hub) => <bdi dir="ltr">{hubKey(hub)}</bdi> },
          { key: "pin", header: t("lanHub.till.pinTitle"), cell: (hub) => <bdi dir="ltr">{hub.pinDigits}</bdi> },
          { key: "check", header: t("lanHub.till.checkColumn"), cell: (hub) => <NoticeLine notice={state.messages[hubKey(hub)] ?? null} /> },
        ]}
        rows={state.hubs}
        rowKey={hubKey}
        rowData={(hub) => ({ "data-hub": hubKey(hub) })}
        emptyText={t("lanHub.till.pairedNone")}
        rowActions={{
          header: t("lanHub.till.check"),
          cell: (hub) => (
            <>
              <Button name="lan-check" onClick={() => void controller.check(hub)}>
                {t("lanHub.till.check")}
              </Button>
              <ConfirmAction
                label={t("lanHub.till.forget")}
                question={t("lanHub.till.forgetConfirm")}
                cancel={t("lanHub.cancel")}
                disabled={locked}
                title={reason}
                onConfirm={() => void controller.forget(hub)}
              />
            </>
          ),
        }}
      />
    </section>
  );
}
