import { useCallback, useEffect, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import type { Row } from "../../local-db/statement-driver";
import type { LedgerEntry } from "../../local-db/repository/stock-writes/purchase-reads";
import type { ReturnableLine } from "../../local-db/repository/stock-writes/supplier-returns";
import type { SupplierListing } from "../../local-db/repository/stock-writes/suppliers";
import type { SupplierBalance } from "../../local-db/repository/stock-writes/supplier-balances";
import { errorText } from "./error-text";
import type { StoreSetup } from "./store-setup";
import { typedMinor, typedQty } from "./typed-number";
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
  if (open === "new") return <SupplierForm setup={setup} onDone={done} />;
  if (open) return <SupplierDetail setup={setup} uid={open} onBack={done} />;
  return (
    <div role="tabpanel">
      <div className="wn-toolbar">
        <label>
          {t("purchases.search")} <input type="search" value={search} onChange={(e) => setSearch(e.target.value)} />
        </label>
        <label>
          <input type="checkbox" checked={onlyOwed} onChange={(e) => setOnlyOwed(e.target.checked)} /> {t("purchases.suppliers.owed")}
        </label>
        {setup.mayManagePurchasing ? (
          <button type="button" onClick={() => setOpen("new")}>{t("purchases.suppliers.add")}</button>
        ) : null}
      </div>
      {failure ? <p role="alert">{failure}</p> : null}
      {rows?.length === 0 ? <p>{t("purchases.suppliers.none")}</p> : null}
      {rows && rows.length > 0 ? (
        <table className="wn-table" data-table="suppliers">
          <thead>
            <tr>
              <th scope="col">{t("purchases.suppliers.name")}</th>
              <th scope="col">{t("purchases.suppliers.phone")}</th>
              <th scope="col">{t("purchases.suppliers.orders")}</th>
              <th scope="col">{t("purchases.suppliers.balance")}</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row) => (
              <tr key={row.uid}>
                <td><button type="button" className="wn-link" onClick={() => setOpen(row.uid)}>{row.name}</button></td>
                <td><bdi dir="ltr">{String(row.phone ?? "")}</bdi></td>
                <td><NumberText value={row.orderCount} /></td>
                <td data-figure="balance"><MoneyText minor={row.balance} /></td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : null}
    </div>
  );
}

function SupplierForm({ setup, existing, onDone }: { setup: StoreSetup; existing?: Detail; onDone: () => void }) {
  const { t } = useTranslation();
  const [name, setName] = useState(existing?.name ?? "");
  const [phone, setPhone] = useState(String(existing?.phone ?? ""));
  const [taxNumber, setTaxNumber] = useState(String(existing?.tax_number ?? ""));
  const [opening, setOpening] = useState("");
  const [failure, setFailure] = useState<string | null>(null);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const openingBalance = opening.trim() === "" ? 0 : typedMinor(opening);
    if (openingBalance === null || openingBalance < 0) return setFailure(t("store.errors.INVALID_AMOUNT"));
    setup.actions
      .saveSupplier({ uid: existing?.uid, name, phone, taxNumber, email: existing?.email as string | null, address: existing?.address as string | null, notes: existing?.notes as string | null, openingBalance })
      .then(onDone, (error: unknown) => setFailure(errorText(t, error)));
  };
  return (
    <form onSubmit={submit} className="wn-form" aria-label={t(existing ? "purchases.suppliers.edit" : "purchases.suppliers.add")}>
      <label>{t("purchases.suppliers.name")} <input name="supplier-name" value={name} onChange={(e) => setName(e.target.value)} autoFocus /></label>
      <label>{t("purchases.suppliers.phone")} <input name="supplier-phone" dir="ltr" value={phone} onChange={(e) => setPhone(e.target.value)} /></label>
      <label>{t("purchases.suppliers.taxNumber")} <input dir="ltr" value={taxNumber} onChange={(e) => setTaxNumber(e.target.value)} /></label>
      {existing ? null : (
        <label>{t("purchases.suppliers.opening")} <input dir="ltr" inputMode="decimal" value={opening} onChange={(e) => setOpening(e.target.value)} /></label>
      )}
      {failure ? <p role="alert">{failure}</p> : null}
      <button type="submit">{t("store.save")}</button>
      <button type="button" onClick={onDone}>{t("store.back")}</button>
    </form>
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
  if (editing) return <SupplierForm setup={setup} existing={detail} onDone={() => { setEditing(false); reload(); }} />;
  const archive = () => setup.actions.archiveSupplier(uid).then(onBack, (error: unknown) => setMessage(errorText(t, error)));
  const parts = ["opening", "received", "returned", "paid", "balance"] as const;
  return (
    <div className="wn-supplier">
      <h2>{detail.name}</h2>
      <button type="button" onClick={onBack}>{t("store.back")}</button>
      {setup.mayManagePurchasing ? (
        <>
          <button type="button" onClick={() => setEditing(true)}>{t("purchases.suppliers.edit")}</button>
          <button type="button" onClick={archive}>{t("purchases.suppliers.archive")}</button>
        </>
      ) : null}
      {message ? <p role="alert">{message}</p> : null}
      <dl className="wn-figures">
        {parts.map((part) => (
          <div key={part} className="wn-figure" data-figure={part}>
            <dt>{t(`purchases.balance.${part}`)}</dt>
            <dd><MoneyText minor={detail.balance[part]} /></dd>
          </div>
        ))}
      </dl>
      {setup.mayManagePurchasing ? <PaymentForm setup={setup} supplier={detail} onPaid={reload} /> : null}
      <h3>{t("purchases.suppliers.ledger")}</h3>
      <table className="wn-table" data-table="ledger">
        <tbody>
          {ledger.map((entry) => (
            <tr key={`${entry.kind}-${entry.uid}`}>
              <td><DateTimeText at={entry.at} /></td>
              <td>{t(`purchases.ledger.${entry.kind}`)}</td>
              <td><bdi dir="ltr">{entry.reference ?? ""}</bdi> <bdi dir="ltr">{entry.invoiceNumber ?? ""}</bdi></td>
              <td><MoneyText minor={entry.amount} /></td>
            </tr>
          ))}
        </tbody>
      </table>
      <h3>{t("purchases.suppliers.prices")}</h3>
      <table className="wn-table" data-table="prices">
        <tbody>
          {prices.map((row, index) => (
            <tr key={index}>
              <td>{String(row.name_ar)}</td>
              <td><DateTimeText at={String(row.received_at)} /></td>
              <td><MoneyText minor={Number(row.unit_cost)} /></td>
              <td><MoneyText minor={Number(row.base_unit_cost)} /></td>
            </tr>
          ))}
        </tbody>
      </table>
      {setup.mayManagePurchasing && returnable.length > 0 ? <ReturnForm setup={setup} supplierUid={uid} lines={returnable} onDone={reload} /> : null}
    </div>
  );
}

function PaymentForm({ setup, supplier, onPaid }: { setup: StoreSetup; supplier: Detail; onPaid: () => void }) {
  const { t } = useTranslation();
  const [amount, setAmount] = useState("");
  const [method, setMethod] = useState("cash");
  const [failure, setFailure] = useState<string | null>(null);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const minor = typedMinor(amount);
    if (minor === null) return setFailure(t("store.errors.INVALID_AMOUNT"));
    setup.actions
      .recordSupplierPayment({ supplierUid: supplier.uid, supplierName: supplier.name, amount: { amount: minor, currency: setup.currency }, method })
      .then(() => {
        setAmount("");
        setFailure(null);
        onPaid();
      }, (error: unknown) => setFailure(errorText(t, error)));
  };
  return (
    <form onSubmit={submit} className="wn-form" aria-label={t("purchases.payment.title")}>
      <label>{t("purchases.payment.amount")} <input dir="ltr" inputMode="decimal" value={amount} onChange={(e) => setAmount(e.target.value)} /></label>
      <label>
        {t("purchases.payment.method")}{" "}
        <select value={method} onChange={(e) => setMethod(e.target.value)}>
          {["cash", "card", "transfer"].map((m) => <option key={m} value={m}>{enumText(t, PAYMENT_METHODS, m)}</option>)}
        </select>
      </label>
      {failure ? <p role="alert">{failure}</p> : null}
      <button type="submit">{t("purchases.payment.record")}</button>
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
    <form onSubmit={submit} className="wn-form" aria-label={t("purchases.returns.title")}>
      <h3>{t("purchases.returns.title")}</h3>
      <table className="wn-table" data-table="returnable">
        <tbody>
          {lines.map((line) => (
            <tr key={line.receipt_item_uid}>
              <td>{line.product_name}</td>
              <td><bdi dir="ltr">{line.supplier_invoice_number ?? ""}</bdi></td>
              <td><QuantityText value={line.qty_received - line.qty_returned} /></td>
              <td>
                <input aria-label={t("purchases.returns.qty")} dir="ltr" inputMode="decimal" value={qty[line.receipt_item_uid] ?? ""} onChange={(e) => setQty({ ...qty, [line.receipt_item_uid]: e.target.value })} />
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <label>{t("purchases.returns.reason")} <input value={reason} onChange={(e) => setReason(e.target.value)} /></label>
      {failure ? <p role="alert">{failure}</p> : null}
      <button type="submit">{t("purchases.returns.post")}</button>
    </form>
  );
}
