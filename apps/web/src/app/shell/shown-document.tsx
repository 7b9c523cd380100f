import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "@wendrilo/ui";
import type { ShownDocuments } from "../../platform/shown-documents";
import { printHtml } from "../../receipts/print-html";
import "./shown-document.css";

// A document no printer took, beside the screen rather than over it: the
// cashier goes on selling, and prints it (or saves it as a PDF) through the
// system's print dialog when the customer wants it.
export function ShownDocumentPanel({ documents }: { documents: ShownDocuments }) {
  const { t } = useTranslation();
  const shown = useSyncExternalStore(documents.subscribe, documents.current);
  const [failed, setFailed] = useState(false);
  // Where the cashier was when the document came up (the scan field, as a rule): closing goes back there.
  const before = useRef<HTMLElement | null>(null);
  useEffect(() => {
    if (shown) before.current = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  }, [shown]);
  if (!shown) return null;
  const close = () => {
    documents.close();
    if (before.current?.isConnected) before.current.focus();
  };
  const print = () => {
    setFailed(false);
    printHtml(shown).catch(() => setFailed(true));
  };
  return (
    <aside className="wn-shown-document" aria-labelledby="wn-shown-document-title" data-shown-document={shown.title}>
      <h2 id="wn-shown-document-title">{t("receipts.shown.title")}</h2>
      <p>{t("receipts.shown.why")}</p>
      <iframe title={shown.title} srcDoc={shown.html} sandbox="" style={{ width: `${shown.paperWidthMm}mm` }} />
      {failed ? <p role="alert">{t("receipts.shown.printFailed")}</p> : null}
      <div className="wn-actions">
        <Button variant="primary" onClick={print}>
          {t("receipts.shown.print")}
        </Button>
        <Button onClick={close}>{t("receipts.shown.close")}</Button>
      </div>
    </aside>
  );
}
