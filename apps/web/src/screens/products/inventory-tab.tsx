import { useCallback, useEffect, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Button, DataTable, ListMore, Notice, TextField, Toolbar } from "@wendrilo/ui";
import { LIST_PAGE, listMoreTexts } from "../../app/list-more-texts";
import type { BatchBalance } from "../../local-db/repository/batches";
import type { Counted } from "../../local-db/repository/counted";
import type { ProductRow } from "../../local-db/repository/rows";
import { errorText } from "../purchases/error-text";
import type { StoreSetup } from "../purchases/store-setup";
import { typedQty } from "../purchases/typed-number";
import { DateText, DateTimeText, MoneyText, QuantityText } from "../../i18n/shown-text";
import { BatchOverview } from "./batch-overview";
import { ExpiringStock } from "./expiring-stock";
import { STOCK_REASONS, enumText } from "../../i18n/enumerations";
import { DateInput } from "@wendrilo/ui";
import { useDayFormat } from "../../i18n/use-day-format";

const REASONS = ["count", "damaged", "lost", "found", "other"] as const;

const VIEWS = ["balances", "expiring", "batches"] as const;

// Stock at this branch: balances by product (one product's adjustment, movements and batches), batches near
// or past their expiry, and every batch.
export function InventoryTab({ setup }: { setup: StoreSetup }) {
  const { t } = useTranslation();
  const [view, setView] = useState<(typeof VIEWS)[number]>("balances");
  return (
    <div role="tabpanel">
      <div className="wn-views" role="group">
        {VIEWS.map((v) => (
          <button key={v} type="button" name={`stock-view-${v}`} aria-pressed={view === v} onClick={() => setView(v)}>{t(`stock.views.${v}`)}</button>
        ))}
      </div>
      {view === "balances" ? <Balances setup={setup} /> : null}
      {view === "expiring" ? <ExpiringStock setup={setup} /> : null}
      {view === "batches" ? <BatchOverview setup={setup} /> : null}
    </div>
  );
}

function Balances({ setup }: { setup: StoreSetup }) {
  const { t, i18n } = useTranslation();
  const [text, setText] = useState("");
  const [found, setFound] = useState<{ rows: { product: ProductRow; qty: number }[]; total: number } | null>(null);
  const [shown, setShown] = useState(LIST_PAGE);
  const [open, setOpen] = useState<ProductRow | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    setup.stock.stockOf(text, shown).then((listing) => live && setFound(listing), (error: unknown) => live && setFailure(errorText(t, error)));
    return () => {
      live = false;
    };
  }, [setup, text, shown, open, t]);
  if (open) return <ProductStock setup={setup} product={open} onBack={() => setOpen(null)} />;
  return (
    <div data-view="balances">
      <Toolbar>
        <TextField label={t("stock.find")} type="search" name="stock-search" value={text} onChange={(typed) => (setText(typed), setShown(LIST_PAGE))} autoFocus />
      </Toolbar>
      {failure ? <Notice tone="error">{failure}</Notice> : null}
      <div data-table="stock">
        <DataTable
          label={t("stock.views.balances")}
          columns={[
            {
              key: "product",
              header: t("stock.product"),
              cell: ({ product }) => (
                <Button variant="quiet" onClick={() => setOpen(product)}>
                  {i18n.language === "ar" ? product.name_ar : product.name_en || product.name_ar}
                </Button>
              ),
            },
            { key: "on-hand", header: t("stock.onHand"), align: "end", cell: ({ qty }) => <span data-figure="on-hand"><QuantityText value={qty} /></span> },
            { key: "cost", header: t("stock.cost"), align: "end", cell: ({ product }) => <span data-figure="cost"><MoneyText minor={product.cost_price} /></span> },
          ]}
          rows={found?.rows ?? []}
          rowKey={({ product }) => product.uid}
          rowData={({ product }) => ({ "data-product": product.uid })}
          emptyText={t("stock.none")}
        />
      </div>
      {found ? <ListMore {...listMoreTexts(t, i18n.language, found.rows.length, found.total)} onMore={() => setShown(shown + LIST_PAGE)} /> : null}
    </div>
  );
}

function ProductStock({ setup, product, onBack }: { setup: StoreSetup; product: ProductRow; onBack: () => void }) {
  const { t, i18n } = useTranslation();
  const [movements, setMovements] = useState<Counted>({ rows: [], total: 0 });
  const [shown, setShown] = useState(LIST_PAGE);
  const [batches, setBatches] = useState<BatchBalance[]>([]);
  const [message, setMessage] = useState<string | null>(null);
  const reload = useCallback(() => {
    Promise.all([setup.stock.listMovements(product.uid, shown), setup.stock.listProductBatches(product.uid)]).then(([m, b]) => {
      setMovements(m);
      setBatches(b);
    }, (error: unknown) => setMessage(errorText(t, error)));
  }, [setup, product, shown, t]);
  useEffect(reload, [reload]);
  const act = (work: Promise<unknown>) => work.then(() => { setMessage(null); reload(); }, (error: unknown) => setMessage(errorText(t, error)));
  return (
    <div className="wn-product-stock">
      <h2>{product.name_ar}</h2>
      <button type="button" onClick={onBack}>{t("store.back")}</button>
      {message ? <p role="alert">{message}</p> : null}
      {setup.mayUpdateInventory ? <AdjustForm onSubmit={(qtyDelta, reason, notes) => act(setup.stock.adjustStock({ productUid: product.uid, qtyDelta, reason, notes }))} onInvalid={() => setMessage(t("store.errors.invalid_qty"))} /> : null}
      <h3>{t("stock.batches")}</h3>
      <table className="wn-table" data-table="batches">
        <tbody>
          {batches.map((batch) => (
            <BatchRow key={batch.uid} batch={batch} may={setup.mayUpdateInventory} onEdit={(change) => act(setup.stock.updateBatch(batch.uid, change))} onWriteOff={() => act(setup.stock.writeOffBatch(batch.uid))} />
          ))}
        </tbody>
      </table>
      {setup.mayUpdateInventory ? <OpenBatchForm onSubmit={(request) => act(setup.stock.openBatch({ productUid: product.uid, ...request }))} onInvalid={() => setMessage(t("store.errors.invalid_qty"))} /> : null}
      <h3>{t("stock.movements")}</h3>
      <table className="wn-table" data-table="movements">
        <tbody>
          {movements.rows.map((m) => (
            <tr key={String(m.uid)} data-reason={String(m.reason)}>
              <td><DateTimeText at={String(m.created_at)} /></td>
              <td>{enumText(t, STOCK_REASONS, m.reason)}</td>
              <td><QuantityText value={Number(m.qty_delta)} /></td>
              <td>{String(m.notes ?? "")}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <ListMore {...listMoreTexts(t, i18n.language, movements.rows.length, movements.total)} onMore={() => setShown(shown + LIST_PAGE)} />
    </div>
  );
}

function AdjustForm({ onSubmit, onInvalid }: { onSubmit: (delta: number, reason: string, notes: string) => void; onInvalid: () => void }) {
  const { t } = useTranslation();
  const [delta, setDelta] = useState("");
  const [reason, setReason] = useState<string>("count");
  const [notes, setNotes] = useState("");
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const qty = typedQty(delta);
    if (qty === null || qty === 0) return onInvalid();
    onSubmit(qty, reason, notes);
    setDelta("");
    setNotes("");
  };
  return (
    <form onSubmit={submit} className="wn-form" aria-label={t("stock.adjust.title")}>
      <label>{t("stock.adjust.delta")} <input name="adjust-delta" dir="ltr" inputMode="decimal" value={delta} onChange={(e) => setDelta(e.target.value)} /></label>
      <label>
        {t("stock.adjust.reason")}{" "}
        <select value={reason} onChange={(e) => setReason(e.target.value)}>
          {REASONS.map((r) => <option key={r} value={r}>{t(`stock.reasons.${r}`)}</option>)}
        </select>
      </label>
      <label>{t("stock.notes")} <input value={notes} onChange={(e) => setNotes(e.target.value)} /></label>
      <button type="submit">{t("stock.adjust.submit")}</button>
    </form>
  );
}

function BatchRow({ batch, may, onEdit, onWriteOff }: { batch: BatchBalance; may: boolean; onEdit: (change: { batchNumber: string; expiryDate: string | null }) => void; onWriteOff: () => void }) {
  const { t } = useTranslation();
  const dayFormat = useDayFormat();
  const [number, setNumber] = useState(batch.batchNumber);
  const [expiry, setExpiry] = useState(batch.expiryDate ?? "");
  return (
    <tr data-batch={batch.batchNumber}>
      <td>{may ? <input aria-label={t("stock.batchNumber")} dir="ltr" value={number} onChange={(e) => setNumber(e.target.value)} /> : <bdi dir="ltr">{batch.batchNumber}</bdi>}</td>
      <td>{may ? <DateInput format={dayFormat} aria-label={t("stock.expiry")} value={expiry} onChange={setExpiry} /> : <DateText at={batch.expiryDate} />}</td>
      <td data-figure="batch-qty"><QuantityText value={batch.qty} /></td>
      {may ? (
        <td>
          <button type="button" onClick={() => onEdit({ batchNumber: number, expiryDate: expiry || null })}>{t("store.save")}</button>
          <button type="button" onClick={onWriteOff}>{t("stock.writeOff")}</button>
        </td>
      ) : null}
    </tr>
  );
}

function OpenBatchForm({ onSubmit, onInvalid }: { onSubmit: (request: { qty: number; batchNumber: string; expiryDate: string; fromUnbatchedStock: boolean }) => void; onInvalid: () => void }) {
  const { t } = useTranslation();
  const dayFormat = useDayFormat();
  const [qty, setQty] = useState("");
  const [number, setNumber] = useState("");
  const [expiry, setExpiry] = useState("");
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const value = typedQty(qty);
    if (value === null || value <= 0) return onInvalid();
    onSubmit({ qty: value, batchNumber: number, expiryDate: expiry, fromUnbatchedStock: true });
  };
  return (
    <form onSubmit={submit} className="wn-form" aria-label={t("stock.openBatch")}>
      <label>{t("stock.qty")} <input dir="ltr" inputMode="decimal" value={qty} onChange={(e) => setQty(e.target.value)} /></label>
      <label>{t("stock.batchNumber")} <input dir="ltr" value={number} onChange={(e) => setNumber(e.target.value)} /></label>
      <label>{t("stock.expiry")} <DateInput format={dayFormat} value={expiry} onChange={setExpiry} /></label>
      <button type="submit">{t("stock.openBatch")}</button>
    </form>
  );
}
