import { useEffect, useMemo, useState, type FormEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Badge, Button, DataTable, DateField, ListMore, ModalDialog, Notice, PageHeader, TextField, Toolbar } from "@wendrilo/ui";
import { LIST_PAGE, listMoreTexts } from "../../app/list-more-texts";
import { useShop } from "../../app/shop/shop-context";
import { useStoreScreen } from "../../app/shop/use-store-screen";
import { useActionRights } from "../../app/use-staff-rights";
import { browserStores } from "../../cloud/storage";
import { logWarning } from "../../common/log";
import { useHostRuntime } from "../../platform/runtime-context";
import { readPrinterChoice } from "../../receipts/printer-choice";
import { usePrintTexts } from "../../i18n/language-provider";
import { DateTimeText, MoneyText, QuantityText } from "../../i18n/shown-text";
import { createReturnDesk, type ReturnableInvoice } from "../../sales/returns/return-desk";
import { loadShopSettings } from "../../sales/selling-reads";
import { currentShiftUid } from "../../shifts/shifts-repository";
import { invoiceDetail, recentInvoices, type InvoiceDetail, type InvoiceItem, type InvoiceListing, type InvoicePayment, type InvoiceReturn, type InvoiceSearch, type InvoiceSummary } from "./invoice-reads";
import { reprintInvoice, type ReprintOutcome } from "./reprint";
import { ReturnForm } from "./return-form";
import { takesReturns } from "../../sales/returns/return-shares";
import { E_INVOICE_STATUSES, INVOICE_STATUSES, PAYMENT_METHODS, REFUND_METHOD_NAMES, enumText } from "../../i18n/enumerations";
import { useDayFormat } from "../../i18n/use-day-format";
import { taxRuleAt } from "../../sales/tax-history";
import "./invoices.css";

// Past invoices found by number, customer, cashier or period; one opens in a dialog with what a cashier needs
// at the counter, its receipt printed again and its return desk.
export default function InvoicesScreen() {
  const { t } = useTranslation();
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
  const { language } = useTranslation().i18n;
  const methods = (list: string[]) => list.map((m) => enumText(t, PAYMENT_METHODS, m)).join("، ");

  return (
    <section aria-labelledby="wn-screen-title">
      <PageHeader title={t("routes.invoices")} />
      <form role="search" onSubmit={find}>
        <Toolbar>
          <TextField label={t("invoices.search")} name="invoice-search" type="search" value={typed.text} onChange={(text) => setTyped({ ...typed, text })} autoFocus />
          <DateField label={t("invoices.from")} format={dayFormat} name="invoice-from" value={typed.from} onChange={(from) => setTyped({ ...typed, from })} />
          <DateField label={t("invoices.to")} format={dayFormat} name="invoice-to" value={typed.to} onChange={(to) => setTyped({ ...typed, to })} />
          <Actions>
            <Button type="submit">{t("invoices.find")}</Button>
          </Actions>
        </Toolbar>
      </form>
      {failed ? <Notice tone="error">{t("errors.loadFailed")}</Notice> : null}
      {listing === null && !failed ? <p role="status">{t("app.loading")}</p> : null}
      {listing ? (
        <>
          <DataTable
            label={t("routes.invoices")}
            rows={listing.invoices}
            rowKey={(invoice) => invoice.uid}
            rowData={(invoice) => ({ "data-invoice": invoice.number })}
            emptyText={t("invoices.none")}
            columns={[
              {
                key: "number",
                header: t("invoices.number"),
                cell: (invoice) => (
                  <Button variant="quiet" onClick={() => setOpen(invoice)}>
                    <bdi dir="ltr">{invoice.number}</bdi>
                  </Button>
                ),
              },
              { key: "sold-at", header: t("invoices.soldAt"), cell: (invoice) => <DateTimeText at={invoice.soldAt} /> },
              { key: "total", header: t("invoices.total"), align: "end", cell: (invoice) => <span data-figure="total"><MoneyText minor={invoice.totalMinor} /></span> },
              { key: "paid-by", header: t("invoices.paidBy"), cell: (invoice) => methods(invoice.methods) },
              { key: "status", header: t("invoices.status"), cell: (invoice) => <Badge tone={STATUS_TONES[invoice.status]}>{enumText(t, INVOICE_STATUSES, invoice.status)}</Badge> },
            ]}
          />
          {listing.total > 0 ? <ListMore {...listMoreTexts(t, language, listing.invoices.length, listing.total)} onMore={() => setShown(shown + LIST_PAGE)} /> : null}
        </>
      ) : null}
      {open ? <InvoiceDialog invoice={open} onClose={() => setOpen(null)} /> : null}
    </section>
  );
}

const STATUS_TONES: Readonly<Record<string, "warning" | "error" | undefined>> = { partially_returned: "warning", fully_returned: "warning", voided: "error" };

/** One invoice in a dialog; its return desk takes the dialog's place while a return is typed. */
function InvoiceDialog({ invoice, onClose }: { invoice: InvoiceSummary; onClose: () => void }) {
  const { t } = useTranslation();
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
      return createReturnDesk({ db, tenantId, deviceId, taxAt: taxRuleAt(settings), staffUid: () => context.staffUid, guard, shiftUid: () => currentShiftUid({ db, tenantId, deviceId }) });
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

  if (returning) {
    return (
      <ReturnForm
        invoice={returning}
        post={async (ask) => (await desk())!.post(ask)}
        onPosted={(result) => {
          setRefunded(result.total);
          setReturning(null);
        }}
        onCancel={() => setReturning(null)}
      />
    );
  }
  const titleId = `wn-invoice-title-${invoice.uid}`;
  return (
    <ModalDialog title={<bdi dir="ltr">{invoice.number}</bdi>} titleId={titleId} onClose={onClose} className="wn-invoice-dialog">
      {failed ? <Notice tone="error">{t("errors.loadFailed")}</Notice> : null}
      {refunded !== null ? (
        <Notice tone="success" data-figure="refunded">
          {t("invoices.refunded")}: <MoneyText minor={refunded} />
        </Notice>
      ) : null}
      {reprint !== null && reprint !== "busy" ? (
        <Notice tone={reprint === "printed" ? "success" : "error"}>
          {t({ printed: "invoices.reprinted", failed: "invoices.reprintFailed", denied: "denied.reprintInvoice" }[reprint])}
        </Notice>
      ) : null}
      {detail ? <InvoiceFacts detail={detail} eInvoiceStatus={invoice.eInvoiceStatus} /> : <p role="status">{t("app.loading")}</p>}
      {detail ? <InvoiceLines detail={detail} /> : null}
      <Actions>
        {may.postReturn && detail && takesReturns(detail.status) ? (
          <Button variant="primary" data-action="start-return" onClick={() => void startReturn()}>
            {t("invoices.return")}
          </Button>
        ) : null}
        {may.reprintInvoice ? (
          <Button data-action="reprint" disabled={!runtime || reprint === "busy"} onClick={printAgain}>
            {t("invoices.reprint")}
          </Button>
        ) : null}
        <Button variant="quiet" onClick={onClose} autoFocus>
          {t("invoices.close")}
        </Button>
      </Actions>
    </ModalDialog>
  );
}

/** Status, when, who, and the sums of the sale as it was paid. */
function InvoiceFacts({ detail, eInvoiceStatus }: { detail: InvoiceDetail; eInvoiceStatus: string | null }) {
  const { t } = useTranslation();
  const amount = (minor: number) => <MoneyText minor={minor} />;
  const facts: Array<[string, string, ReactNode]> = [
    ["status", t("invoices.status"), enumText(t, INVOICE_STATUSES, detail.status)],
    ["sold-at", t("invoices.soldAt"), <DateTimeText at={detail.soldAt} />],
    ["customer", t("invoices.customer"), detail.customer ? <bdi>{detail.customer}</bdi> : t("invoices.walkIn")],
    ["cashier", t("invoices.cashier"), detail.cashier ? <bdi>{detail.cashier}</bdi> : "—"],
    ...(eInvoiceStatus ? [["e-invoice", t("invoices.eInvoice"), enumText(t, E_INVOICE_STATUSES, eInvoiceStatus)] as [string, string, ReactNode]] : []),
    ["subtotal", t("invoices.subtotal"), amount(detail.subtotalMinor)],
    ...(detail.discountMinor !== 0 ? [["discount", t("invoices.discount"), amount(detail.discountMinor)] as [string, string, ReactNode]] : []),
    ["tax", t("invoices.tax"), amount(detail.taxMinor)],
    ["total", t("invoices.total"), amount(detail.totalMinor)],
    ...(detail.changeMinor ? [["change", t("invoices.change"), amount(detail.changeMinor)] as [string, string, ReactNode]] : []),
  ];
  return (
    <dl className="wn-invoice-facts">
      {facts.map(([name, label, value]) => (
        <div key={name}>
          <dt>{label}</dt>
          <dd data-figure={name}>{value}</dd>
        </div>
      ))}
    </dl>
  );
}

/** What was sold, how it was paid, and what came back. */
function InvoiceLines({ detail }: { detail: InvoiceDetail }) {
  const { t } = useTranslation();
  return (
    <>
      <h3>{t("invoices.items")}</h3>
      <DataTable<InvoiceItem>
        label={t("invoices.items")}
        rows={detail.items}
        rowKey={(item) => item.uid}
        emptyText="—"
        columns={[
          { key: "item", header: t("invoices.item"), cell: (item) => <bdi>{item.name}</bdi> },
          { key: "qty", header: t("invoices.qty"), align: "end", cell: (item) => <QuantityText value={item.qty} /> },
          { key: "price", header: t("invoices.unitPrice"), align: "end", cell: (item) => <MoneyText minor={item.unitPriceMinor} /> },
          { key: "total", header: t("invoices.lineTotal"), align: "end", cell: (item) => <MoneyText minor={item.totalMinor} /> },
        ]}
      />
      <h3>{t("invoices.payments")}</h3>
      <DataTable<InvoicePayment>
        label={t("invoices.payments")}
        rows={detail.payments}
        rowKey={(payment) => payment.uid}
        emptyText="—"
        columns={[
          { key: "method", header: t("invoices.method"), cell: (payment) => enumText(t, PAYMENT_METHODS, payment.method) },
          { key: "amount", header: t("invoices.amount"), align: "end", cell: (payment) => <MoneyText minor={payment.amountMinor} /> },
        ]}
      />
      {detail.returns.length > 0 ? (
        <div data-list="returns">
          <h3>{t("invoices.returns")}</h3>
          <DataTable<InvoiceReturn>
            label={t("invoices.returns")}
            rows={detail.returns}
            rowKey={(r) => r.uid}
            emptyText="—"
            columns={[
              { key: "number", header: t("invoices.returnNumber"), cell: (r) => <bdi dir="ltr">{r.number}</bdi> },
              { key: "at", header: t("invoices.returnedAt"), cell: (r) => <DateTimeText at={r.at} /> },
              { key: "method", header: t("invoices.method"), cell: (r) => enumText(t, REFUND_METHOD_NAMES, r.refundMethod) },
              { key: "amount", header: t("invoices.amount"), align: "end", cell: (r) => <MoneyText minor={r.totalMinor} /> },
            ]}
          />
        </div>
      ) : null}
    </>
  );
}
