import { useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "@wendrilo/ui";
import { offeredDonation } from "../../sales/donation";
import type { Money } from "../../common/money";
import type { Notice } from "../../sales/notice";
import { donationPartnerOf } from "../../sales/posting/sale-request-of";
import { useCart } from "../../sales/use-cart";
import type { SellingDeps } from "../../sales/selling-controller";
import { CartTable } from "./cart-table";
import { HeldList } from "./held-list";
import { OnlineOrders } from "./online-orders";
import type { OnlineOrder } from "../../sales/online-order";
import { PaymentDialog, type RoundUpOffer } from "./payment-dialog";
import type { PaymentReading } from "./payment-model";
import { SaleControls } from "./sale-controls";
import { ScanBox } from "./scan-box";
import { SellingNotices } from "./selling-notices";
import { SuccessDialog } from "./success-dialog";
import { TotalsPanel } from "./totals-panel";
import { useStoreCredit } from "./use-store-credit";
import { findGiftCard } from "../../sales/gift-card-of";
import "./selling.css";
import type { DisplayLastSale } from "../../customer-display/draft";
import { saleOnDisplay } from "./sale-on-display";
import { useCustomerDisplayFeed } from "./use-customer-display-feed";

export interface SoldView {
  invoiceNumber: string;
  changeDue: Money;
}

type Dialog = "none" | "payment" | "held" | "online";

// The selling screen over its session: every action has a key, and the scan field
// takes the focus back after each one.
export function SellingView<S>({
  deps,
  describe,
  onSold,
  onNewSale,
  extra,
  onlineInbox,
  displayed,
}: {
  deps: SellingDeps<S>;
  describe: (sale: S) => SoldView;
  /** Told once of each posted sale. */
  onSold?: (sale: S) => void;
  /** Told when the cashier leaves the sale-done dialog for the next sale. */
  onNewSale?: () => void;
  /** More actions beside the sale's own, and what they have to say. */
  extra?: React.ReactNode;
  /** The storefront's orders as the cloud has them; without it the till takes no online orders. */
  onlineInbox?: () => Promise<readonly OnlineOrder[]>;
  /** The posted sale as the customer display shows it; without it nothing is published. */
  displayed?: (sale: S) => DisplayLastSale;
}) {
  const { t, i18n } = useTranslation();
  const session = useCart(deps);
  const scan = useRef<HTMLInputElement>(null);
  const [dialog, setDialog] = useState<Dialog>("none");
  const [refusal, setRefusal] = useState<Notice | null>(null);
  const [roundUp, setRoundUp] = useState<RoundUpOffer | null>(null);
  const paying = dialog === "payment" && session !== null;
  const storeCredit = useStoreCredit(deps.db, deps.tenantId, paying ? session.cart.customer : null, deps.settings.currency);

  const sold = session?.lastSale ?? null;
  // Once per sale: a render that brings a new onSold must not print the same sale again.
  const told = useRef<S | null>(null);
  useEffect(() => {
    if (!sold || told.current === sold) return;
    told.current = sold;
    onSold?.(sold);
  }, [sold, onSold]);
  useEffect(() => {
    if (dialog === "none" && !sold) scan.current?.focus();
  }, [dialog, sold, session?.cart]);

  const onDisplay = useMemo(
    () =>
      session && displayed
        ? saleOnDisplay(
            { cart: session.cart, plan: session.plan, dialog: sold ? "success" : dialog === "payment" ? "payment" : null, lastSale: sold ? displayed(sold) : null },
            deps.settings,
            i18n.language,
          )
        : null,
    [session, displayed, sold, dialog, deps.settings, i18n.language],
  );
  useCustomerDisplayFeed(deps.db, onDisplay);

  const controllerNow = session?.controller ?? null;
  const edits = useMemo(
    () =>
      controllerNow && { setPrice: controllerNow.setLinePrice, clearPrice: controllerNow.clearLinePrice, setDiscount: controllerNow.setLineDiscount },
    [controllerNow],
  );

  if (!session || !edits) return <p role="status">{t("app.loading")}</p>;
  const { controller, cart, plan } = session;
  const selected = cart.selectedLineId;

  const pay = () => {
    if (cart.lines.length === 0) return;
    const charity = deps.settings.donation ?? null;
    const offered = charity ? offeredDonation(plan.totals.grandTotal, charity.roundTo) : null;
    setRoundUp(offered && offered.amount > 0 ? { amount: offered, charity: donationPartnerOf(charity, i18n.language)!.partnerName } : null);
    setRefusal(null);
    setDialog("payment");
  };
  const complete = (reading: PaymentReading) => {
    void controller.completeSale({ tenders: reading.tenders, donation: reading.donation }).then((outcome) => {
      if (outcome.status === "posted") setDialog("none");
      else if (outcome.status === "refused") setRefusal(outcome.notice);
    });
  };
  const selectNext = (step: 1 | -1) => {
    const index = cart.lines.findIndex((line) => line.id === selected);
    const next = cart.lines[Math.min(Math.max(index + step, 0), cart.lines.length - 1)];
    if (next) controller.selectLine(next.id);
  };

  const newSale = () => {
    onNewSale?.();
    controller.startNewSale();
  };
  // A click on the screen (a button, a cart line) or Enter in one of its side
  // fields leaves the focus where a scanner's digits would be lost: once the
  // action is done, the scan field takes it back, unless a dialog or another
  // field has taken it on purpose.
  const giveScanBack = (event: React.MouseEvent | React.KeyboardEvent) => {
    const target = event.target as HTMLElement;
    if (target === scan.current || target.closest('[role="dialog"]')) return;
    if ("key" in event ? event.key !== "Enter" : target.closest("input, select, textarea, label")) return;
    setTimeout(() => {
      const now = document.activeElement;
      if (now?.closest('[role="dialog"]')) return;
      if (now !== target && now?.matches("input, select, textarea")) return;
      scan.current?.focus();
    });
  };

  // Keys of the screen, read from the scan field when it is empty.
  const onKey = (event: React.KeyboardEvent) => {
    const handled: Record<string, () => void> = {
      F2: pay,
      F4: () => void controller.holdCart(),
      F6: () => setDialog("held"),
      F7: () => onlineInbox && setDialog("online"),
      Delete: () => selected && controller.removeLine(selected),
      "+": () => selected && controller.adjustQty(selected, 1),
      "-": () => selected && controller.adjustQty(selected, -1),
      ArrowDown: () => selectNext(1),
      ArrowUp: () => selectNext(-1),
    };
    const action = handled[event.key];
    if (!action) return;
    event.preventDefault();
    action();
  };

  return (
    <section className="wn-selling" aria-labelledby="wn-screen-title" onClick={giveScanBack} onKeyDown={giveScanBack}>
      <h1 id="wn-screen-title" className="wn-visually-hidden">
        {t("routes.sales")}
      </h1>
      <div className="wn-selling-main">
        <ScanBox
          ref={scan}
          db={deps.db}
          tenantId={deps.tenantId}
          multiplier={cart.multiplier}
          onScan={(text) => void controller.handleScan(text)}
          onPick={(product) => void controller.addProduct(product, null)}
          onKey={onKey}
        />
        <SellingNotices session={session} />
        <CartTable
          cart={cart}
          lineTotals={plan.lines}
          rights={session.rights}
          shortfalls={session.shortfalls}
          edits={edits}
          onSelect={controller.selectLine}
          onAdjust={controller.adjustQty}
          onRemove={controller.removeLine}
        />
        <p className="wn-muted">{t("sales.keys")}</p>
      </div>
      <aside className="wn-selling-side">
        <TotalsPanel plan={plan} />
        <Button variant="primary" large className="wn-pay" onClick={pay} disabled={cart.lines.length === 0 || session.posting}>
          {t("sales.pay")} (F2)
        </Button>
        <div className="wn-actions">
          <Button onClick={() => void controller.holdCart()} disabled={cart.lines.length === 0}>
            {t("sales.hold")} (F4)
          </Button>
          <Button onClick={() => setDialog("held")}>
            {t("sales.held")} (F6) <bdi dir="ltr">{session.heldOrders.length}</bdi>
          </Button>
          {onlineInbox ? (
            <Button name="online-orders" onClick={() => setDialog("online")} disabled={cart.lines.length > 0}>
              {t("online.title")} (F7)
            </Button>
          ) : null}
          <Button variant="quiet" onClick={controller.clearCart} disabled={cart.lines.length === 0}>
            {t("sales.clear")}
          </Button>
          {extra}
        </div>
        <SaleControls session={session} />
      </aside>
      {dialog === "payment" && !sold ? (
        <PaymentDialog
          terms={{ total: plan.totals.grandTotal, customer: cart.customer, storeCredit, onlineOrder: cart.onlineOrder ?? null }}
          roundUp={roundUp}
          busy={session.posting}
          refusal={refusal ? t(refusal.key, refusal.values) : null}
          lookUpGiftCard={(code) => findGiftCard(deps.db, deps.tenantId, code, deps.settings.currency)}
          onComplete={complete}
          onCancel={() => setDialog("none")}
          returnFocus={scan}
        />
      ) : null}
      {dialog === "held" ? <HeldList session={session} onClose={() => setDialog("none")} returnFocus={scan} /> : null}
      {dialog === "online" && onlineInbox ? (
        <OnlineOrders session={session} loadInbox={onlineInbox} onClose={() => setDialog("none")} returnFocus={scan} />
      ) : null}
      {sold ? <SuccessDialog {...describe(sold)} onNewSale={newSale} returnFocus={scan} /> : null}
    </section>
  );
}
