import { useEffect, useMemo, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { useShop } from "../../app/shop/shop-context";
import { useStoreScreen } from "../../app/shop/use-store-screen";
import { browserStores } from "../../cloud/storage";
import { logWarning } from "../../common/log";
import { useHostRuntime } from "../../platform/runtime-context";
import { readPrinterChoice } from "../../receipts/printer-choice";
import { usePrintTexts } from "../../i18n/language-provider";
import { formatMinor, formatNumber } from "../../i18n/number-format";
import { createReturnDesk, type ReturnableInvoice } from "../../sales/returns/return-desk";
import { loadShopSettings } from "../../sales/selling-reads";
import { currentShiftUid } from "../../shifts/shifts-repository";
import { invoiceLines, recentInvoices, type InvoiceItem, type InvoicePayment, type InvoiceSearch, type InvoiceSummary } from "./invoice-reads";
import { reprintInvoice, type ReprintOutcome } from "./reprint";
import { ReturnForm } from "./return-form";
import { DayInput } from "../../app/day-input";

// Past invoices, and one invoice's items and payments.
export default function InvoicesScreen() {
  const { t, i18n } = useTranslation();
  const { handle, tenantId } = useShop();
  const [invoices, setInvoices] = useState<InvoiceSummary[] | null>(null);
  const [failed, setFailed] = useState(false);
  const [open, setOpen] = useState<InvoiceSummary | null>(null);
  const [typed, setTyped] = useState<InvoiceSearch>({ text: "", from: "", to: "" });
  const [search, setSearch] = useState<InvoiceSearch>(typed);

  useEffect(() => {
    let live = true;
    recentInvoices(handle.driver, tenantId, search).then(
      (found) => live && (setInvoices(found), setFailed(false)),
      () => live && setFailed(true),
    );
    return () => {
      live = false;
    };
  }, [handle, tenantId, search, open]);
  const find = (event: FormEvent) => {
    event.preventDefault();
    setSearch({ ...typed });
  };

  const methods = (list: string[]) => list.map((m) => t(`payment.methods.${m}`, { defaultValue: m })).join("، ");

  if (open) return <InvoiceDetail invoice={open} onBack={() => setOpen(null)} />;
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
          <DayInput name="invoice-from" value={typed.from} onChange={(from) => setTyped({ ...typed, from })} />
        </label>
        <label className="wn-field">
          {t("invoices.to")}
          <DayInput name="invoice-to" value={typed.to} onChange={(to) => setTyped({ ...typed, to })} />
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
                  <bdi dir="ltr">{invoice.soldAt ? new Date(invoice.soldAt).toLocaleString(i18n.language === "ar" ? "ar-EG-u-nu-latn" : "en-US") : ""}</bdi>
                </td>
                <td data-figure="total">{amountText(invoice.totalMinor, i18n.language)}</td>
                <td>{methods(invoice.methods)}</td>
                <td>{t(`invoices.statuses.${invoice.status}`, { defaultValue: invoice.status })}</td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : null}
    </section>
  );
}

function InvoiceDetail({ invoice, onBack }: { invoice: InvoiceSummary; onBack: () => void }) {
  const { t, i18n } = useTranslation();
  const { handle, tenantId, deviceId, country, context } = useStoreScreen();
  const [failed, setFailed] = useState(false);
  const [lines, setLines] = useState<{ items: InvoiceItem[]; payments: InvoicePayment[] } | null>(null);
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
    const scope = { runtime, db: handle.driver, tenantId, country, locale: print.locale, t: print.t, local: browserStores().local };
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
      return createReturnDesk({ db, tenantId, deviceId, tax: settings.tax, staffUid: () => context.staffUid, shiftUid: () => currentShiftUid({ db, tenantId, deviceId }) });
    },
    [handle, tenantId, deviceId, country, context],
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
    invoiceLines(handle.driver, tenantId, invoice.uid).then(
      (found) => live && setLines(found),
      () => live && setFailed(true),
    );
    return () => {
      live = false;
    };
  }, [handle, tenantId, invoice.uid]);
  return (
    <section aria-labelledby="wn-screen-title">
      <h1 id="wn-screen-title">
        {t("routes.invoices")} — <bdi dir="ltr">{invoice.number}</bdi>
      </h1>
      {failed ? <p role="alert">{t("errors.loadFailed")}</p> : null}
      <button type="button" className="wn-button" onClick={onBack} autoFocus>
        {t("invoices.back")}
      </button>
      {invoice.eInvoiceStatus ? (
        <p data-figure="e-invoice">
          {t("invoices.eInvoice")}: {t(`invoices.eInvoiceStatuses.${invoice.eInvoiceStatus}`, { defaultValue: invoice.eInvoiceStatus })}
        </p>
      ) : null}
      {refunded !== null ? (
        <p role="status" className="wn-notice" data-figure="refunded">
          {t("invoices.refunded")}: {amountText(refunded, i18n.language)}
        </p>
      ) : null}
      <button type="button" className="wn-button" data-action="reprint" disabled={!runtime || reprint === "busy"} onClick={printAgain}>
        {t("invoices.reprint")}
      </button>
      {reprint === "printed" || reprint === "failed" ? (
        <p role={reprint === "failed" ? "alert" : "status"} className={reprint === "failed" ? "wn-error" : "wn-notice"}>
          {t(reprint === "failed" ? "invoices.reprintFailed" : "invoices.reprinted")}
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
      ) : (
        <button type="button" className="wn-button" data-action="start-return" onClick={() => void startReturn()}>
          {t("invoices.return")}
        </button>
      )}
      <h2>{t("invoices.items")}</h2>
      <table className="wn-table">
        <tbody>
          {(lines?.items ?? []).map((item) => (
            <tr key={item.uid}>
              <td>
                <bdi>{item.name}</bdi>
              </td>
              <td>
                <bdi dir="ltr">{formatNumber(item.qty, i18n.language, { maximumFractionDigits: 3 })}</bdi>
              </td>
              <td>{amountText(item.unitPriceMinor, i18n.language)}</td>
              <td>{amountText(item.totalMinor, i18n.language)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <h2>{t("invoices.payments")}</h2>
      <ul>
        {(lines?.payments ?? []).map((payment) => (
          <li key={payment.uid}>
            {t(`payment.methods.${payment.method}`, { defaultValue: payment.method })}: {amountText(payment.amountMinor, i18n.language)}
          </li>
        ))}
      </ul>
    </section>
  );
}

const amountText = (minor: number, language: string) => <bdi dir="ltr">{formatMinor(minor, language)}</bdi>;
