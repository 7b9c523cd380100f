// Settings → Devices: this device's kitchen printers, a test page and the cash drawer.
import { useCallback, useEffect, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { deniedText } from "../../app/denied-text";
import type { DevicesController, DevicesView } from "../../receipts/devices-controller";

type Outcome = "idle" | "busy" | "done" | "failed" | { readonly text: string };

function PrinterSelect(props: {
  id: string;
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
    <>
      <label htmlFor={props.id}>{props.label}</label>
      <select id={props.id} value={props.value ?? ""} disabled={props.disabled} onChange={(e) => props.onChange(e.target.value)}>
        <option value="">{props.emptyText}</option>
        {names.map((name) => (
          <option key={name} value={name}>
            {name}
          </option>
        ))}
      </select>
    </>
  );
}

function PaperSelect(props: { id: string; label: string; value: string; disabled: boolean; onChange: (value: string) => void }) {
  const { t } = useTranslation();
  return (
    <>
      <label htmlFor={props.id}>{props.label}</label>
      <select id={props.id} value={props.value} disabled={props.disabled} onChange={(e) => props.onChange(e.target.value)}>
        <option value="80">{t("receipts.devices.paper80")}</option>
        <option value="58">{t("receipts.devices.paper58")}</option>
      </select>
    </>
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
  if (!view) return <p>{t("receipts.settings.loading")}</p>;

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

  return (
    <section aria-labelledby={`${id}-title`} className="wn-settings-section">
      <h2 id={`${id}-title`}>{t("receipts.devices.title")}</h2>
      {disabled ? <p>{t("receipts.devices.unsupported")}</p> : null}
      <PrinterSelect
        id={`${id}-kitchen`}
        label={t("receipts.devices.kitchenPrinter")}
        value={view.kitchen.printer}
        printers={view.printers}
        emptyText={t("receipts.devices.noKitchenPrinter")}
        disabled={disabled}
        onChange={(value) => set("kitchen.printer", value)}
      />
      <PaperSelect
        id={`${id}-kitchen-paper`}
        label={t("receipts.devices.kitchenPaper")}
        value={view.kitchen.paper}
        disabled={disabled}
        onChange={(value) => set("kitchen.paper", value)}
      />
      {view.stations.map((station) => {
        const own = view.kitchen.stations.get(station.uid);
        return (
          <fieldset key={station.uid}>
            <legend>{station.name}</legend>
            <PrinterSelect
              id={`${id}-${station.uid}-printer`}
              label={t("receipts.devices.stationPrinter", { station: station.name })}
              value={own?.printer ?? null}
              printers={view.printers}
              emptyText={t("receipts.devices.useKitchenPrinter")}
              disabled={disabled}
              onChange={(value) => set(`kitchen.station.${station.uid}.printer`, value)}
            />
            <PaperSelect
              id={`${id}-${station.uid}-paper`}
              label={t("receipts.devices.stationPaper", { station: station.name })}
              value={own?.paper ?? "80"}
              disabled={disabled}
              onChange={(value) => set(`kitchen.station.${station.uid}.paper`, value)}
            />
          </fieldset>
        );
      })}
      <div>
        <button type="button" disabled={disabled || outcome === "busy"} onClick={() => run(() => controller.printTestPage())}>
          {t("receipts.devices.testPage")}
        </button>
        <button type="button" disabled={disabled || outcome === "busy"} onClick={() => run(() => controller.openDrawer())}>
          {t("receipts.devices.openDrawer")}
        </button>
      </div>
      <p role="status">{typeof outcome === "object" ? outcome.text : outcome === "done" || outcome === "failed" ? t(`receipts.devices.${outcome}`) : ""}</p>
    </section>
  );
}
