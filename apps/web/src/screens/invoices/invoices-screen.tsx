import { useEffect, useMemo, useState, type FormEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { ListMore } from "@wendrilo/ui";
import { LIST_PAGE, listMoreTexts } from "../../app/list-more-texts";
import { useShop } from "../../app/shop/shop-context";
import { useStoreScreen } from "../../app/shop/use-store-screen";
import { useActionRights } from "../../app/use-staff-rights";
import { browserStores } from "../../cloud/storage";
import { logWarning } from "../../common/log";
import { useHostRuntime } from "../../platform/runtime-context";
import { readPrinterChoice } from "../../receipts/printer-choice";
import { usePrintTexts } from "../../i18n/language-provider";
import { formatNumber } from "../../i18n/number-format";
import { createReturnDesk, type ReturnableInvoice } from "../../sales/returns/return-desk";
import { loadShopSettings } from "../../sales/selling-reads";
import { currentShiftUid } from "../../shifts/shifts-repository";
import { invoiceDetail, recentInvoices, type InvoiceDetail, type InvoiceListing, type InvoiceSearch, type InvoiceSummary } from "./invoice-reads";
import { reprintInvoice, type ReprintOutcome } from "./reprint";
import { ReturnForm } from "./return-form";
import { DateTimeText, MoneyText } from "../../i18n/shown-text";
import { takesReturns } from "../../sales/returns/return-shares";
import { E_INVOICE_STATUSES, INVOICE_STATUSES, PAYMENT_METHODS, REFUND_METHOD_NAMES, enumText } from "../../i18n/enumerations";
import { DateInput } from "@wendrilo/ui";
import { useDayFormat } from "../../i18n/use-day-format";

// Past invoices, and one invoice's items and payments.
export default function InvoicesScreen() {
  const { t, i18n } = useTranslation();
  const dayFormat = useDayFormat();
  const { handle, tenantId } = useShop();
  const [listing, setListing] = useState<InvoiceListing | null>(null);
  const [failed, setFailed] = useState(false);
  const [open, setOpen] = useState<InvoiceSummary | null>(null);
  const [typed, setTyped] = useState<InvoiceSearch>({ text: "", from: "", to: "" });
  const [search, setSearch] = useState<InvoiceSearch>(typed);
  const [shown, setShown] = useState(LIST_PAGE);

  useEffect(() => {
    let live = true;
    recentInvoices(handle.driver, tenantId, search, shown).then(
      (found) => live && (setListing(found), setFailed(false)),
      () => live && setFailed(true),
    );
    return () => {
      live = false;
    };
  }, [handle, tenantId, search, shown, open]);
  const find = (event: FormEvent) => {
    event.preventDefault();
    setSearch({ ...typed });
    setShown(LIST_PAGE);
  };
  const invoices = listing?.invoices ?? null;

  const methods = (list: string[]) => list.map((m) => enumText(t, PAYMENT_METHODS, m)).join("، ");

  if (open) return <InvoiceView invoice={open} onBack={() => setOpen(null)} />;
  return (
    <section aria-labelledby="wn-screen-title">
      <h1 id="wn-screen-title">{t("routes.invoices")}</h1>
      <form className="wn-form wn-inline" role="search" onSubmit={find}>
        <label className="wn-field">
          {t("invoices.search")}
          <input name="invoice-search" type="search" value={typed.text} onChange={(e) => setTyped({ ...typed, text: e.target.value })} autoFocus />
        </label>
        <label className="wn-field">
          {t("invoices.from")}
          <DateInput format={dayFormat} name="invoice-from" value={typed.from} onChange={(from) => setTyped({ ...typed, from })} />
        </label>
        <label className="wn-field">
          {t("invoices.to")}
          <DateInput format={dayFormat} name="invoice-to" value={typed.to} onChange={(to) => setTyped({ ...typed, to })} />
        </label>
        <button type="submit" className="wn-button">{t("invoices.find")}</button>
      </form>
      {failed ? <p role="alert">{t("errors.loadFailed")}</p> : null}
      {invoices === null && !failed ? <p role="status">{t("app.loading")}</p> : null}
      {invoices?.length === 0 ? <p>{t("invoices.none")}</p> : null}
      {invoices && invoices.length > 0 ? (
        <table className="wn-table wn-invoices">
          <thead>
            <tr>
              <th scope="col">{t("invoices.number")}</th>
              <th scope="col">{t("invoices.soldAt")}</th>
              <th scope="col">{t("invoices.total")}</th>
              <th scope="col">{t("invoices.paidBy")}</th>
              <th scope="col">{t("invoices.status")}</th>
            </tr>
          </thead>
          <tbody>
            {invoices.map((invoice) => (
              <tr key={invoice.uid}>
                <td>
                  <button type="button" className="wn-link" onClick={() => setOpen(invoice)}>
                    <bdi dir="ltr">{invoice.number}</bdi>
                  </button>
                </td>
                <td>
                  <DateTimeText at={invoice.soldAt} />
                </td>
                <td data-figure="total">{<MoneyText minor={invoice.totalMinor} />}</td>
                <td>{methods(invoice.methods)}</td>
                <td>{enumText(t, INVOICE_STATUSES, invoice.status)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : null}
      {listing && listing.total > 0 ? (
        <ListMore {...listMoreTexts(t, i18n.language, listing.invoices.length, listing.total)} onMore={() => setShown(shown + LIST_PAGE)} />
      ) : null}
    </section>
  );
}

function InvoiceView({ invoice, onBack }: { invoice: InvoiceSummary; onBack: () => void }) {
  const { t, i18n } = useTranslation();
  const { handle, tenantId, deviceId, country, context, guard } = useStoreScreen();
  const may = useActionRights();
  const [failed, setFailed] = useState(false);
  const [detail, setDetail] = useState<InvoiceDetail | null>(null);
  const [returning, setReturning] = useState<ReturnableInvoice | null>(null);
  const [refunded, setRefunded] = useState<number | null>(null);
  const { runtime } = useHostRuntime();
  const [reprint, setReprint] = useState<ReprintOutcome | "busy" | null>(null);
  const print = usePrintTexts();
  // While an invoice is open, its receipt goes to the receipt printer chosen in this shop database.
  useEffect(() => runtime?.currentPrinter.register(() => readPrinterChoice(handle.driver)), [runtime, handle]);
  const printAgain = () => {
    if (!runtime || reprint === "busy") return;
    setReprint("busy");
    const scope = { runtime, db: handle.driver, tenantId, country, locale: print.locale, t: print.t, local: browserStores().local, guard };
    reprintInvoice(scope, invoice.uid).then(setReprint, (error: unknown) => {
      logWarning("the receipt could not be printed again", error);
      setReprint("failed");
    });
  };
  const desk = useMemo(
    () => async () => {
      const settings = await loadShopSettings(handle.driver, tenantId, country);
      if (!settings) return null;
      const db = handle.driver;
      return createReturnDesk({ db, tenantId, deviceId, tax: settings.tax, staffUid: () => context.staffUid, guard, shiftUid: () => currentShiftUid({ db, tenantId, deviceId }) });
    },
    [handle, tenantId, deviceId, country, context, guard],
  );
  const startReturn = async () => {
    try {
      const opened = await desk();
      const returnable = opened ? await opened.load(invoice.uid) : null;
      if (returnable) setReturning(returnable);
      else setFailed(true);
    } catch {
      setFailed(true);
    }
  };
  useEffect(() => {
    let live = true;
    invoiceDetail(handle.driver, tenantId, invoice.uid).then(
      (found) => live && (found ? setDetail(found) : setFailed(true)),
      () => live && setFailed(true),
    );
    return () => {
      live = false;
    };
  }, [handle, tenantId, invoice.uid, refunded]);
  return (
    <section aria-labelledby="wn-screen-title">
      <h1 id="wn-screen-title">
        {t("routes.invoices")} — <bdi dir="ltr">{invoice.number}</bdi>
      </h1>
      {failed ? <p role="alert">{t("errors.loadFailed")}</p> : null}
      <button type="button" className="wn-button" onClick={onBack} autoFocus>
        {t("invoices.back")}
      </button>
      {detail ? <InvoiceFacts detail={detail} /> : null}
      {invoice.eInvoiceStatus ? (
        <p data-figure="e-invoice">
          {t("invoices.eInvoice")}: {enumText(t, E_INVOICE_STATUSES, invoice.eInvoiceStatus)}
        </p>
      ) : null}
      {refunded !== null ? (
        <p role="status" className="wn-notice" data-figure="refunded">
          {t("invoices.refunded")}: {<MoneyText minor={refunded} />}
        </p>
      ) : null}
      {may.reprintInvoice ? (
        <button type="button" className="wn-button" data-action="reprint" disabled={!runtime || reprint === "busy"} onClick={printAgain}>
          {t("invoices.reprint")}
        </button>
      ) : null}
      {reprint !== null && reprint !== "busy" ? (
        <p role={reprint === "printed" ? "status" : "alert"} className={reprint === "printed" ? "wn-notice" : "wn-error"}>
          {t({ printed: "invoices.reprinted", failed: "invoices.reprintFailed", denied: "denied.reprintInvoice" }[reprint])}
        </p>
      ) : null}
      {returning ? (
        <ReturnForm
          invoice={returning}
          post={async (ask) => (await desk())!.post(ask)}
          onPosted={(result) => {
            setRefunded(result.total);
            setReturning(null);
          }}
          onCancel={() => setReturning(null)}
        />
      ) : may.postReturn && detail && takesReturns(detail.status) ? (
        <button type="button" className="wn-button" data-action="start-return" onClick={() => void startReturn()}>
          {t("invoices.return")}
        </button>
      ) : null}
      <h2>{t("invoices.items")}</h2>
      <table className="wn-table">
        <tbody>
          {(detail?.items ?? []).map((item) => (
            <tr key={item.uid}>
              <td>
                <bdi>{item.name}</bdi>
              </td>
              <td>
                <bdi dir="ltr">{formatNumber(item.qty, i18n.language, { maximumFractionDigits: 3 })}</bdi>
              </td>
              <td>{<MoneyText minor={item.unitPriceMinor} />}</td>
              <td>{<MoneyText minor={item.totalMinor} />}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <h2>{t("invoices.payments")}</h2>
      <ul>
        {(detail?.payments ?? []).map((payment) => (
          <li key={payment.uid}>
            {enumText(t, PAYMENT_METHODS, payment.method)}: {<MoneyText minor={payment.amountMinor} />}
          </li>
        ))}
      </ul>
      {detail && detail.returns.length > 0 ? (
        <>
          <h2>{t("invoices.returns")}</h2>
          <ul data-list="returns">
            {detail.returns.map((r) => (
              <li key={r.uid}>
                <bdi dir="ltr">{r.number}</bdi> — <DateTimeText at={r.at} /> — {enumText(t, REFUND_METHOD_NAMES, r.refundMethod)}: {<MoneyText minor={r.totalMinor} />}
              </li>
            ))}
          </ul>
        </>
      ) : null}
    </section>
  );
}

/** Status, when, who, and the sums of the sale as it was paid. */
function InvoiceFacts({ detail }: { detail: InvoiceDetail }) {
  const { t } = useTranslation();
  const amount = (minor: number) => <MoneyText minor={minor} />;
  const facts: Array<[string, string, ReactNode]> = [
    ["status", t("invoices.status"), enumText(t, INVOICE_STATUSES, detail.status)],
    ["sold-at", t("invoices.soldAt"), <DateTimeText at={detail.soldAt} />],
    ["customer", t("invoices.customer"), detail.customer ? <bdi>{detail.customer}</bdi> : t("invoices.walkIn")],
    ["cashier", t("invoices.cashier"), detail.cashier ? <bdi>{detail.cashier}</bdi> : "—"],
    ["subtotal", t("invoices.subtotal"), amount(detail.subtotalMinor)],
    ...(detail.discountMinor !== 0 ? [["discount", t("invoices.discount"), amount(detail.discountMinor)] as [string, string, ReactNode]] : []),
    ["tax", t("invoices.tax"), amount(detail.taxMinor)],
    ["total", t("invoices.total"), amount(detail.totalMinor)],
    ...(detail.changeMinor ? [["change", t("invoices.change"), amount(detail.changeMinor)] as [string, string, ReactNode]] : []),
  ];
  return (
    <dl className="wn-figures">
      {facts.map(([name, label, value]) => (
        <div key={name}>
          <dt>{label}</dt>
          <dd data-figure={name}>{value}</dd>
        </div>
      ))}
    </dl>
  );
}

