import { useCallback, useEffect, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, Checkbox, DataTable, FormGrid, ModalDialog, MoneyField, Notice, SelectField, TextField, Toolbar } from "@wendrilo/ui";
import { language, normaliseLanguage } from "../../i18n/languages";
import type { Row } from "../../local-db/statement-driver";
import type { LedgerEntry } from "../../local-db/repository/stock-writes/purchase-reads";
import type { ReturnableLine } from "../../local-db/repository/stock-writes/supplier-returns";
import type { SupplierListing } from "../../local-db/repository/stock-writes/suppliers";
import type { SupplierBalance } from "../../local-db/repository/stock-writes/supplier-balances";
import { errorText } from "./error-text";
import type { StoreSetup } from "./store-setup";
import { typedQty } from "./typed-number";
import { DateTimeText, MoneyText, NumberText, QuantityText } from "../../i18n/shown-text";
import { PAYMENT_METHODS, enumText } from "../../i18n/enumerations";

type Detail = Row & { uid: string; name: string; balance: SupplierBalance };

// Suppliers with what the shop owes each; one supplier's account, payments, price history and returns.
export function SuppliersTab({ setup }: { setup: StoreSetup }) {
  const { t } = useTranslation();
  const [search, setSearch] = useState("");
  const [onlyOwed, setOnlyOwed] = useState(false);
  const [rows, setRows] = useState<SupplierListing[] | null>(null);
  const [open, setOpen] = useState<string | "new" | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [revision, setRevision] = useState(0);

  useEffect(() => {
    let live = true;
    setup.purchasing.listSuppliers({ search, onlyOwed }).then(
      (found) => live && setRows(found),
      (error: unknown) => live && setFailure(errorText(t, error)),
    );
    return () => {
      live = false;
    };
  }, [setup, search, onlyOwed, revision, t]);

  const done = () => {
    setOpen(null);
    setRevision((n) => n + 1);
  };
  if (open && open !== "new") return <SupplierDetail setup={setup} uid={open} onBack={done} />;
  return (
    <>
      <Toolbar>
        <TextField label={t("purchases.search")} type="search" value={search} onChange={setSearch} />
        <Checkbox label={t("purchases.suppliers.owed")} checked={onlyOwed} onChange={setOnlyOwed} />
        {setup.mayManagePurchasing ? (
          <Button variant="primary" onClick={() => setOpen("new")}>
            {t("purchases.suppliers.add")}
          </Button>
        ) : null}
      </Toolbar>
      {failure ? <Notice tone="error">{failure}</Notice> : null}
      {rows ? (
        <div data-table="suppliers">
          <DataTable<SupplierListing>
            label={t("tabs.suppliers")}
            rows={rows}
            rowKey={(row) => row.uid}
            emptyText={t("purchases.suppliers.none")}
            columns={[
              {
                key: "name",
                header: t("purchases.suppliers.name"),
                cell: (row) => (
                  <Button variant="quiet" onClick={() => setOpen(row.uid)}>
                    <bdi>{row.name}</bdi>
                  </Button>
                ),
              },
              { key: "phone", header: t("purchases.suppliers.phone"), cell: (row) => <bdi dir="ltr">{String(row.phone ?? "")}</bdi> },
              { key: "orders", header: t("purchases.suppliers.orders"), align: "end", cell: (row) => <NumberText value={row.orderCount} /> },
              { key: "balance", header: t("purchases.suppliers.balance"), align: "end", cell: (row) => <span data-figure="balance"><MoneyText minor={row.balance} /></span> },
            ]}
          />
        </div>
      ) : null}
      {open === "new" ? <SupplierForm setup={setup} onDone={done} /> : null}
    </>
  );
}

/** A supplier's record in a dialog: a new one with what the shop already owed them. */
function SupplierForm({ setup, existing, onDone }: { setup: StoreSetup; existing?: Detail; onDone: () => void }) {
  const { t, i18n } = useTranslation();
  const [name, setName] = useState(existing?.name ?? "");
  const [phone, setPhone] = useState(String(existing?.phone ?? ""));
  const [taxNumber, setTaxNumber] = useState(String(existing?.tax_number ?? ""));
  const [opening, setOpening] = useState<number | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const submit = () => {
    const openingBalance = opening ?? 0;
    if (openingBalance < 0) return setFailure(t("store.errors.INVALID_AMOUNT"));
    setup.actions
      .saveSupplier({ uid: existing?.uid, name, phone, taxNumber, email: existing?.email as string | null, address: existing?.address as string | null, notes: existing?.notes as string | null, openingBalance })
      .then(onDone, (error: unknown) => setFailure(errorText(t, error)));
  };
  return (
    <ModalDialog title={t(existing ? "purchases.suppliers.edit" : "purchases.suppliers.add")} titleId="wn-supplier-form-title" onClose={onDone} onConfirm={submit}>
      <FormGrid>
        <TextField label={t("purchases.suppliers.name")} name="supplier-name" value={name} onChange={setName} autoFocus />
        <TextField label={t("purchases.suppliers.phone")} name="supplier-phone" dir="ltr" value={phone} onChange={setPhone} />
        <TextField label={t("purchases.suppliers.taxNumber")} dir="ltr" value={taxNumber} onChange={setTaxNumber} />
        {existing ? null : (
          <MoneyField label={t("purchases.suppliers.opening")} locale={language(normaliseLanguage(i18n.language)).numberLocale} value={opening} onChange={setOpening} />
        )}
      </FormGrid>
      {failure ? <Notice tone="error">{failure}</Notice> : null}
      <Actions>
        <Button type="submit" variant="primary">
          {t("store.save")}
        </Button>
        <Button onClick={onDone}>{t("store.back")}</Button>
      </Actions>
    </ModalDialog>
  );
}

function SupplierDetail({ setup, uid, onBack }: { setup: StoreSetup; uid: string; onBack: () => void }) {
  const { t } = useTranslation();
  const [detail, setDetail] = useState<Detail | null>(null);
  const [ledger, setLedger] = useState<LedgerEntry[]>([]);
  const [prices, setPrices] = useState<Row[]>([]);
  const [returnable, setReturnable] = useState<ReturnableLine[]>([]);
  const [editing, setEditing] = useState(false);
  const [message, setMessage] = useState<string | null>(null);

  const reload = useCallback(() => {
    const { purchasing } = setup;
    Promise.all([purchasing.getSupplier(uid), purchasing.supplierLedger(uid), purchasing.getSupplierPriceHistory(uid), purchasing.listReturnableLines(uid)]).then(
      ([found, entries, history, lines]) => {
        setDetail(found as Detail | null);
        setLedger(entries);
        setPrices(history);
        setReturnable(lines);
      },
      (error: unknown) => setMessage(errorText(t, error)),
    );
  }, [setup, uid, t]);
  useEffect(reload, [reload]);

  if (!detail) return <p role="status">{message ?? t("app.loading")}</p>;
  const archive = () => setup.actions.archiveSupplier(uid).then(onBack, (error: unknown) => setMessage(errorText(t, error)));
  const parts = ["opening", "received", "returned", "paid", "balance"] as const;
  return (
    <div className="wn-supplier">
      <Toolbar>
        <h2>
          <bdi>{detail.name}</bdi>
        </h2>
        <Actions>
          {setup.mayManagePurchasing ? (
            <>
              <Button onClick={() => setEditing(true)}>{t("purchases.suppliers.edit")}</Button>
              <Button variant="danger" onClick={archive}>
                {t("purchases.suppliers.archive")}
              </Button>
            </>
          ) : null}
          <Button variant="quiet" onClick={onBack}>
            {t("store.back")}
          </Button>
        </Actions>
      </Toolbar>
      {message ? <Notice tone="error">{message}</Notice> : null}
      <dl className="wn-figures">
        {parts.map((part) => (
          <div key={part} className="wn-figure" data-figure={part}>
            <dt>{t(`purchases.balance.${part}`)}</dt>
            <dd>
              <MoneyText minor={detail.balance[part]} />
            </dd>
          </div>
        ))}
      </dl>
      {setup.mayManagePurchasing ? <PaymentForm setup={setup} supplier={detail} onPaid={reload} /> : null}
      <h3>{t("purchases.suppliers.ledger")}</h3>
      <div data-table="ledger">
        <DataTable<LedgerEntry>
          label={t("purchases.suppliers.ledger")}
          rows={ledger}
          rowKey={(entry) => `${entry.kind}-${entry.uid}`}
          emptyText="—"
          columns={[
            { key: "at", header: t("purchases.orders.date"), cell: (entry) => <DateTimeText at={entry.at} /> },
            { key: "kind", header: t("purchases.suppliers.ledger"), cell: (entry) => t(`purchases.ledger.${entry.kind}`) },
            {
              key: "reference",
              header: t("purchases.receipts.invoice"),
              cell: (entry) => (
                <>
                  <bdi dir="ltr">{entry.reference ?? ""}</bdi> <bdi dir="ltr">{entry.invoiceNumber ?? ""}</bdi>
                </>
              ),
            },
            { key: "amount", header: t("purchases.payment.amount"), align: "end", cell: (entry) => <MoneyText minor={entry.amount} /> },
          ]}
        />
      </div>
      <h3>{t("purchases.suppliers.prices")}</h3>
      <div data-table="prices">
        <DataTable<Row>
          label={t("purchases.suppliers.prices")}
          rows={prices}
          rowKey={(row) => `${String(row.product_uid)}-${String(row.received_at)}-${String(row.unit_cost)}`}
          emptyText="—"
          columns={[
            { key: "product", header: t("purchases.orders.product"), cell: (row) => <bdi>{String(row.name_ar)}</bdi> },
            { key: "at", header: t("purchases.receipts.at"), cell: (row) => <DateTimeText at={String(row.received_at)} /> },
            { key: "cost", header: t("purchases.orders.cost"), align: "end", cell: (row) => <MoneyText minor={Number(row.unit_cost)} /> },
            { key: "base", header: t("purchases.receive.cost"), align: "end", cell: (row) => <MoneyText minor={Number(row.base_unit_cost)} /> },
          ]}
        />
      </div>
      {setup.mayManagePurchasing && returnable.length > 0 ? <ReturnForm setup={setup} supplierUid={uid} lines={returnable} onDone={reload} /> : null}
      {editing ? (
        <SupplierForm
          setup={setup}
          existing={detail}
          onDone={() => {
            setEditing(false);
            reload();
          }}
        />
      ) : null}
    </div>
  );
}

function PaymentForm({ setup, supplier, onPaid }: { setup: StoreSetup; supplier: Detail; onPaid: () => void }) {
  const { t, i18n } = useTranslation();
  const [amount, setAmount] = useState<number | null>(null);
  const [method, setMethod] = useState("cash");
  const [failure, setFailure] = useState<string | null>(null);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (amount === null) return setFailure(t("store.errors.INVALID_AMOUNT"));
    setup.actions
      .recordSupplierPayment({ supplierUid: supplier.uid, supplierName: supplier.name, amount: { amount, currency: setup.currency }, method })
      .then(() => {
        setAmount(null);
        setFailure(null);
        onPaid();
      }, (error: unknown) => setFailure(errorText(t, error)));
  };
  return (
    <form onSubmit={submit} aria-label={t("purchases.payment.title")}>
      <h3>{t("purchases.payment.title")}</h3>
      <Toolbar>
        <MoneyField label={t("purchases.payment.amount")} locale={language(normaliseLanguage(i18n.language)).numberLocale} value={amount} onChange={setAmount} />
        <SelectField label={t("purchases.payment.method")} value={method} onChange={setMethod}>
          {["cash", "card", "transfer"].map((m) => (
            <option key={m} value={m}>
              {enumText(t, PAYMENT_METHODS, m)}
            </option>
          ))}
        </SelectField>
        <Actions>
          <Button type="submit">{t("purchases.payment.record")}</Button>
        </Actions>
      </Toolbar>
      {failure ? <Notice tone="error">{failure}</Notice> : null}
    </form>
  );
}

function ReturnForm({ setup, supplierUid, lines, onDone }: { setup: StoreSetup; supplierUid: string; lines: ReturnableLine[]; onDone: () => void }) {
  const { t } = useTranslation();
  const [qty, setQty] = useState<Record<string, string>>({});
  const [reason, setReason] = useState("");
  const [failure, setFailure] = useState<string | null>(null);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const entries = [];
    for (const line of lines) {
      const text = qty[line.receipt_item_uid]?.trim() ?? "";
      if (text === "") continue;
      const value = typedQty(text);
      if (value === null) return setFailure(t("store.errors.NOT_POSITIVE_QTY"));
      entries.push({ receiptItemUid: line.receipt_item_uid, qty: value });
    }
    setup.actions.postSupplierReturn({ supplierUid, entries, reason }).then(() => {
      setQty({});
      setFailure(null);
      onDone();
    }, (error: unknown) => setFailure(errorText(t, error)));
  };
  return (
    <form onSubmit={submit} aria-label={t("purchases.returns.title")}>
      <h3>{t("purchases.returns.title")}</h3>
      <div data-table="returnable">
        <DataTable<ReturnableLine>
          label={t("purchases.returns.title")}
          rows={lines}
          rowKey={(line) => line.receipt_item_uid}
          emptyText="—"
          columns={[
            { key: "product", header: t("purchases.orders.product"), cell: (line) => <bdi>{line.product_name}</bdi> },
            { key: "invoice", header: t("purchases.receipts.invoice"), cell: (line) => <bdi dir="ltr">{line.supplier_invoice_number ?? ""}</bdi> },
            { key: "left", header: t("purchases.orders.received"), align: "end", cell: (line) => <QuantityText value={line.qty_received - line.qty_returned} /> },
            {
              key: "qty",
              header: t("purchases.returns.qty"),
              cell: (line) => (
                <input
                  aria-label={`${t("purchases.returns.qty")}: ${line.product_name}`}
                  dir="ltr"
                  inputMode="decimal"
                  className="wn-qty-input"
                  value={qty[line.receipt_item_uid] ?? ""}
                  onChange={(e) => setQty({ ...qty, [line.receipt_item_uid]: e.target.value })}
                />
              ),
            },
          ]}
        />
      </div>
      <Toolbar>
        <TextField label={t("purchases.returns.reason")} value={reason} onChange={setReason} />
        <Actions>
          <Button type="submit">{t("purchases.returns.post")}</Button>
        </Actions>
      </Toolbar>
      {failure ? <Notice tone="error">{failure}</Notice> : null}
    </form>
  );
}
