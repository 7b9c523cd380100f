// Settings → Devices: this device's kitchen printers, a test page and the cash drawer.
import { useCallback, useEffect, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { deniedText } from "../../app/denied-text";
import type { DevicesController, DevicesView } from "../../receipts/devices-controller";
import { Actions, Button, FormGrid, Notice, SelectField } from "@wendrilo/ui";

type Outcome = "idle" | "busy" | "done" | "failed" | { readonly text: string };

function PrinterSelect(props: {
  label: string;
  value: string | null;
  printers: readonly string[];
  emptyText: string;
  disabled: boolean;
  onChange: (value: string) => void;
}) {
  // A stored name that this machine does not list still shows, so it is not lost by looking.
  const names = props.value && !props.printers.includes(props.value) ? [props.value, ...props.printers] : props.printers;
  return (
    <SelectField label={props.label} value={props.value ?? ""} disabled={props.disabled} onChange={props.onChange}>
      <option value="">{props.emptyText}</option>
      {names.map((name) => (
        <option key={name} value={name}>
          {name}
        </option>
      ))}
    </SelectField>
  );
}

function PaperSelect(props: { label: string; value: string; disabled: boolean; onChange: (value: string) => void }) {
  const { t } = useTranslation();
  return (
    <SelectField label={props.label} value={props.value} disabled={props.disabled} onChange={props.onChange}>
      <option value="80">{t("receipts.devices.paper80")}</option>
      <option value="58">{t("receipts.devices.paper58")}</option>
    </SelectField>
  );
}

export function DevicesSection({ controller }: { controller: DevicesController }) {
  const { t } = useTranslation();
  const id = useId();
  const [view, setView] = useState<DevicesView | null>(null);
  const [failed, setFailed] = useState(false);
  const [outcome, setOutcome] = useState<Outcome>("idle");

  const reload = useCallback(
    () =>
      controller.load().then(
        (loaded) => setView(loaded),
        () => setFailed(true),
      ),
    [controller],
  );
  useEffect(() => {
    void reload();
  }, [reload]);

  if (failed) return <p role="alert">{t("receipts.settings.loadFailed")}</p>;
  if (!view) return <p role="status">{t("receipts.settings.loading")}</p>;

  const disabled = !view.rawPrinting;
  const run = (action: () => Promise<void>) => {
    setOutcome("busy");
    action().then(
      () => setOutcome("done"),
      (error: unknown) => {
        const denied = deniedText(t, error);
        setOutcome(denied === null ? "failed" : { text: denied });
      },
    );
  };
  const set = (key: string, value: string) => run(async () => {
    await controller.setKitchen(key, value);
    await reload();
  });

  const shown = typeof outcome === "object" ? outcome.text : outcome === "done" || outcome === "failed" ? t(`receipts.devices.${outcome}`) : "";

  return (
    <section aria-labelledby={`${id}-title`} className="wn-settings-section">
      <h2 id={`${id}-title`}>{t("receipts.devices.title")}</h2>
      {disabled ? <Notice>{t("receipts.devices.unsupported")}</Notice> : null}
      <FormGrid>
        <PrinterSelect
          label={t("receipts.devices.kitchenPrinter")}
          value={view.kitchen.printer}
          printers={view.printers}
          emptyText={t("receipts.devices.noKitchenPrinter")}
          disabled={disabled}
          onChange={(value) => set("kitchen.printer", value)}
        />
        <PaperSelect label={t("receipts.devices.kitchenPaper")} value={view.kitchen.paper} disabled={disabled} onChange={(value) => set("kitchen.paper", value)} />
      </FormGrid>
      {view.stations.map((station) => {
        const own = view.kitchen.stations.get(station.uid);
        return (
          <fieldset key={station.uid} className="wn-settings-group">
            <legend>
              <bdi>{station.name}</bdi>
            </legend>
            <FormGrid>
              <PrinterSelect
                label={t("receipts.devices.stationPrinter", { station: station.name })}
                value={own?.printer ?? null}
                printers={view.printers}
                emptyText={t("receipts.devices.useKitchenPrinter")}
                disabled={disabled}
                onChange={(value) => set(`kitchen.station.${station.uid}.printer`, value)}
              />
              <PaperSelect
                label={t("receipts.devices.stationPaper", { station: station.name })}
                value={own?.paper ?? "80"}
                disabled={disabled}
                onChange={(value) => set(`kitchen.station.${station.uid}.paper`, value)}
              />
            </FormGrid>
          </fieldset>
        );
      })}
      <Actions>
        <Button disabled={disabled || outcome === "busy"} onClick={() => run(() => controller.printTestPage())}>
          {t("receipts.devices.testPage")}
        </Button>
        <Button disabled={disabled || outcome === "busy"} onClick={() => run(() => controller.openDrawer())}>
          {t("receipts.devices.openDrawer")}
        </Button>
      </Actions>
      {shown ? <Notice tone={outcome === "done" ? "success" : "error"}>{shown}</Notice> : null}
    </section>
  );
}
