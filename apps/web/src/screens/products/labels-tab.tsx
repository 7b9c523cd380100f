import { useEffect, useMemo, useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, Notice } from "@wendrilo/ui";
import { useShopCurrency, useStoreScreen } from "../../app/shop/use-store-screen";
import { createLabelsController, type LabelsController } from "../../catalogue/labels-controller";
import { usePrintTexts } from "../../i18n/language-provider";
import { useHostRuntime } from "../../platform/runtime-context";
import { printHtml } from "../../receipts/print-html";
import { readPrinterChoice } from "../../receipts/printer-choice";
import { readReceiptSettings } from "../../receipts/receipt-settings";
import { readStoreSettings } from "../../receipts/store-settings";
import { ChosenProducts, nameIn } from "./chosen-products";

// Shelf labels: the chosen products and counts, printed on the receipt printer chosen on this till.
export function LabelsTab() {
  const { t } = useTranslation();
  const print = usePrintTexts();
  const { handle, tenantId } = useStoreScreen();
  const { runtime } = useHostRuntime();
  const currency = useShopCurrency();

  const controller = useMemo(() => {
    if (currency === null || currency === "unknown") return null;
    return createLabelsController({
      repo: handle.repo,
      currency,
      locale: print.locale,
      title: print.t("shelfLabels.title"),
      nameOf: (line) => nameIn(print.locale, line),
      printing: async () => ({
        port: runtime?.platform.printer,
        rawPrinting: runtime?.capabilities.rawPrinting ?? false,
        resolvePrinter: () => readPrinterChoice(handle.driver),
        printHtml: (job) => printHtml(job),
        showOnScreen: (job) => runtime?.shownDocuments.show(job),
        paper: readReceiptSettings(await readStoreSettings(handle.driver, tenantId)).paper,
      }),
    });
  }, [currency, handle, tenantId, runtime, print]);
  useEffect(() => () => controller?.dispose(), [controller]);

  if (currency === null) return <Notice>{t("app.loading")}</Notice>;
  if (controller === null) return <Notice tone="error">{t("store.unavailable")}</Notice>;
  return <Labels controller={controller} />;
}

function Labels({ controller }: { controller: LabelsController }) {
  const { t } = useTranslation();
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  return (
    <div className="wn-labels">
      <ChosenProducts chooser={controller.chooser} countLabel={t("shelfLabels.count")} />
      {state.message ? (
        <Notice tone={state.message === "printed" ? "success" : "error"} data-message={state.message}>
          {t(`shelfLabels.messages.${state.message}`)}
        </Notice>
      ) : null}
      <Actions>
        <Button variant="primary" data-action="print-labels" disabled={state.busy} onClick={() => void controller.print()}>
          {t("shelfLabels.print")}
        </Button>
      </Actions>
    </div>
  );
}
