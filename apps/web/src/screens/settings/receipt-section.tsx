// Settings → Receipt: header, footer, paper and the two switches saved together; the printer
// choice saved at once; a preview of the receipt redrawn on every change.
import { useEffect, useId, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { deniedText } from "../../app/denied-text";
import { usePrintTexts } from "../../i18n/language-provider";
import { previewLines } from "../../receipts/receipt-preview";
import { receiptLabels } from "../../receipts/receipt-labels";
import { PAPERS, type Paper, type ReceiptSettings } from "../../receipts/receipt-settings";
import type { ReceiptSettingsController, ReceiptSettingsView } from "../../receipts/receipt-settings-controller";
import { Actions, Button, Card, Checkbox, Field, FormGrid, Notice, SelectField } from "@wendrilo/ui";

type Status = "idle" | "saving" | "saved" | "saveFailed" | "printerFailed";

const PAPER_TEXT: Record<Paper, string> = { "58": "paper58", "80": "paper80", A4: "paperA4" };

const PRINTER_HINTS = {
  desktopOnly: "receipts.settings.hintDesktopOnly",
  unlisted: "receipts.settings.hintUnlisted",
  local: "receipts.settings.hintLocal",
} as const;

export function ReceiptSection({ controller, currency }: { controller: ReceiptSettingsController; currency: string }) {
  const { t } = useTranslation();
  const print = usePrintTexts();
  const id = useId();
  const [view, setView] = useState<ReceiptSettingsView | "loading" | "failed">("loading");
  const [form, setForm] = useState<ReceiptSettings | null>(null);
  const [printer, setPrinter] = useState("");
  const [status, setStatus] = useState<Status | { readonly text: string }>("idle");

  useEffect(() => controller.useChosenPrinter(), [controller]);
  useEffect(() => {
    let live = true;
    controller.load().then(
      (loaded) => {
        if (!live) return;
        setView(loaded);
        setForm(loaded.settings);
        setPrinter(loaded.printer.value);
      },
      () => live && setView("failed"),
    );
    return () => {
      live = false;
    };
  }, [controller]);

  // The preview shows what prints: in the printed documents' language.
  const preview = useMemo(() => {
    if (!form) return [];
    const sample = {
      storeName: print.t("receipts.sample.store"),
      locale: print.locale,
      labels: receiptLabels(print.t, false),
      items: [print.t("receipts.sample.item1"), print.t("receipts.sample.item2")] as const,
      cash: print.t("receipts.sample.cash"),
      currency,
    };
    return previewLines(form, sample, new Date(0));
  }, [form, print, currency]);

  if (view === "loading") return <p role="status">{t("receipts.settings.loading")}</p>;
  if (view === "failed" || !form) return <p role="alert">{t("receipts.settings.loadFailed")}</p>;

  const change = (patch: Partial<ReceiptSettings>) => {
    setForm({ ...form, ...patch });
    setStatus("idle");
  };
  const save = () => {
    setStatus("saving");
    controller.save(form).then(
      () => setStatus("saved"),
      (error: unknown) => {
        const denied = deniedText(t, error);
        setStatus(denied === null ? "saveFailed" : { text: denied });
      },
    );
  };
  const choosePrinter = (name: string) => {
    setPrinter(name);
    controller.choosePrinter(name).catch((error: unknown) => {
      const denied = deniedText(t, error);
      setStatus(denied === null ? "printerFailed" : { text: denied });
    });
  };
  const note = (name: "header" | "footer") => (
    <Field label={t(`receipts.settings.${name}`)}>
      {(ids) => <textarea {...ids} value={form[name]} rows={2} onChange={(e) => change({ [name]: e.target.value })} />}
    </Field>
  );
  const shown = typeof status === "object" ? status.text : status === "saved" || status === "saveFailed" || status === "printerFailed" ? t(`receipts.settings.${status}`) : "";

  return (
    <section aria-labelledby={`${id}-title`} className="wn-settings-section">
      <h2 id={`${id}-title`}>{t("receipts.settings.title")}</h2>
      <div className="wn-receipt-settings">
        <div>
          <form
            onSubmit={(event) => {
              event.preventDefault();
              save();
            }}
          >
            <FormGrid>
              {note("header")}
              {note("footer")}
              <SelectField label={t("receipts.settings.paper")} value={form.paper} onChange={(paper) => change({ paper: paper as Paper })}>
                {PAPERS.map((paper) => (
                  <option key={paper} value={paper}>
                    {t(`receipts.settings.${PAPER_TEXT[paper]}`)}
                  </option>
                ))}
              </SelectField>
              <Checkbox label={t("receipts.settings.autoPrint")} className="wn-wide" checked={form.autoPrint} onChange={(autoPrint) => change({ autoPrint })} />
              <Checkbox
                label={t("receipts.settings.openDrawer")}
                className="wn-wide"
                hint={t(view.drawer.hint === "noDrawer" ? "receipts.settings.hintNoDrawer" : "receipts.settings.hintCashOnly")}
                checked={form.openDrawer}
                disabled={view.drawer.disabled}
                onChange={(openDrawer) => change({ openDrawer })}
              />
            </FormGrid>
            <Actions>
              <Button type="submit" variant="primary" disabled={status === "saving"}>
                {t("receipts.settings.save")}
              </Button>
            </Actions>
            {shown ? <Notice tone={status === "saved" ? "success" : "error"}>{shown}</Notice> : null}
          </form>

          <FormGrid>
            <SelectField
              label={t("receipts.settings.printer")}
              hint={t(PRINTER_HINTS[view.printer.hint])}
              value={printer}
              disabled={view.printer.disabled}
              onChange={choosePrinter}
            >
              <option value="">{t("receipts.settings.defaultPrinter")}</option>
              {view.printer.printers.map((name) => (
                <option key={name} value={name}>
                  {name}
                </option>
              ))}
            </SelectField>
          </FormGrid>
        </div>

        <Card title={t("receipts.settings.preview")}>
          <pre dir="ltr" className="wn-receipt-preview" data-columns={Math.max(0, ...preview.map((line) => line.length))}>
            {preview.join("\n")}
          </pre>
        </Card>
      </div>
    </section>
  );
}
