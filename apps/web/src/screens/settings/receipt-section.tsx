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

type Status = "idle" | "saving" | "saved" | "saveFailed" | "printerFailed";

const PAPER_TEXT: Record<Paper, string> = { "58": "paper58", "80": "paper80", A4: "paperA4" };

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

  if (view === "loading") return <p>{t("receipts.settings.loading")}</p>;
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
  const field = (name: string) => `${id}-${name}`;

  return (
    <section aria-labelledby={field("title")} className="wn-settings-section">
      <h2 id={field("title")}>{t("receipts.settings.title")}</h2>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          save();
        }}
      >
        <label htmlFor={field("header")}>{t("receipts.settings.header")}</label>
        <textarea id={field("header")} value={form.header} rows={2} onChange={(e) => change({ header: e.target.value })} />

        <label htmlFor={field("footer")}>{t("receipts.settings.footer")}</label>
        <textarea id={field("footer")} value={form.footer} rows={2} onChange={(e) => change({ footer: e.target.value })} />

        <label htmlFor={field("paper")}>{t("receipts.settings.paper")}</label>
        <select id={field("paper")} value={form.paper} onChange={(e) => change({ paper: e.target.value as Paper })}>
          {PAPERS.map((paper) => (
            <option key={paper} value={paper}>
              {t(`receipts.settings.${PAPER_TEXT[paper]}`)}
            </option>
          ))}
        </select>

        <label>
          <input type="checkbox" checked={form.autoPrint} onChange={(e) => change({ autoPrint: e.target.checked })} />
          {t("receipts.settings.autoPrint")}
        </label>

        <label>
          <input
            type="checkbox"
            checked={form.openDrawer}
            disabled={view.drawer.disabled}
            aria-describedby={field("drawer-hint")}
            onChange={(e) => change({ openDrawer: e.target.checked })}
          />
          {t("receipts.settings.openDrawer")}
        </label>
        <p id={field("drawer-hint")}>
          {t(view.drawer.hint === "noDrawer" ? "receipts.settings.hintNoDrawer" : "receipts.settings.hintCashOnly")}
        </p>

        <button type="submit" disabled={status === "saving"}>
          {t("receipts.settings.save")}
        </button>
        <p role="status">
          {typeof status === "object" ? status.text : status === "saved" || status === "saveFailed" || status === "printerFailed" ? t(`receipts.settings.${status}`) : ""}
        </p>
      </form>

      <label htmlFor={field("printer")}>{t("receipts.settings.printer")}</label>
      <select
        id={field("printer")}
        value={printer}
        disabled={view.printer.disabled}
        aria-describedby={field("printer-hint")}
        onChange={(e) => choosePrinter(e.target.value)}
      >
        <option value="">{t("receipts.settings.defaultPrinter")}</option>
        {view.printer.printers.map((name) => (
          <option key={name} value={name}>
            {name}
          </option>
        ))}
      </select>
      <p id={field("printer-hint")}>
        {t(view.printer.hint === "desktopOnly" ? "receipts.settings.hintDesktopOnly" : "receipts.settings.hintLocal")}
      </p>

      <h3 id={field("preview")}>{t("receipts.settings.preview")}</h3>
      <pre aria-labelledby={field("preview")} dir="ltr" className="wn-receipt-preview" data-columns={Math.max(0, ...preview.map((line) => line.length))}>
        {preview.join("\n")}
      </pre>
    </section>
  );
}
