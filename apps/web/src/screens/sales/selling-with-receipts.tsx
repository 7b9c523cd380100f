// The selling screen with the till's receipts: each posted sale prints as the receipt settings say,
// and the cashier can print the last sale again or open the drawer.
import { useTranslation } from "react-i18next";
import { Button, Notice } from "@wendrilo/ui";
import { useRulesCheck } from "../../app/shop/rules-watch";
import { usePrintTexts } from "../../i18n/language-provider";
import type { HostRuntime } from "../../platform/host-runtime";
import { useTillPrinting, type TillPrintingSetup } from "../../receipts/use-till-printing";
import type { OnlineOrder } from "../../sales/online-order";
import type { SaleRecord } from "../../sales/posting/post-sale";
import type { SellingDeps } from "../../sales/selling-controller";
import { useNoStampBanner } from "./no-stamp-banner";
import { displayedSale } from "./sale-on-display";
import { SellingView, type SoldView } from "./selling-view";

export function SellingWithReceipts(props: {
  deps: SellingDeps<SaleRecord>;
  describe: (sale: SaleRecord) => SoldView;
  runtime: HostRuntime;
  printing: Omit<TillPrintingSetup, "runtime" | "t" | "locale">;
  onlineInbox?: () => Promise<readonly OnlineOrder[]>;
}) {
  const { t } = useTranslation();
  const print = usePrintTexts();
  const printing = useTillPrinting({
    ...props.printing,
    runtime: props.runtime,
    locale: print.locale,
    t: (key) => print.t(key),
  });
  const noStamp = useNoStampBanner();
  const checkRules = useRulesCheck();
  const onSold = (sale: SaleRecord) => {
    noStamp.saleCompleted(sale);
    printing.saleCompleted(sale);
    checkRules();
  };
  const actions = (
    <>
      {noStamp.banner}
      <Button onClick={printing.printLast} disabled={!printing.hasLastSale || printing.busy}>
        {printing.busy ? t("receipts.till.printing") : t("receipts.till.printLast")}
      </Button>
      <Button onClick={printing.openDrawer}>{t("receipts.till.openDrawer")}</Button>
      {printing.messages.map((message) => (
        <Notice key={message} tone="error" className="wn-print-message">
          {t(`receipts.till.${message}`)}
        </Notice>
      ))}
    </>
  );
  return (
    <SellingView
      deps={props.deps}
      describe={props.describe}
      onSold={onSold}
      onNewSale={printing.clearMessages}
      extra={actions}
      onlineInbox={props.onlineInbox}
      displayed={displayedSale}
    />
  );
}
