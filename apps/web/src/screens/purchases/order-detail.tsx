import { useCallback, useEffect, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import type { CostChange } from "../../local-db/repository/stock-writes/receive-po";
import { errorText } from "./error-text";
import type { StoreSetup } from "./store-setup";
import { typedMinor, typedQty } from "./typed-number";
import { DateInput } from "@wendrilo/ui";
import { useDayFormat } from "../../i18n/use-day-format";
import { MoneyText, QuantityText } from "../../i18n/shown-text";

type Order = NonNullable<Awaited<ReturnType<StoreSetup["purchasing"]["getPurchaseOrder"]>>>;
interface Entry {
  qty: string;
  cost: string;
  batch: string;
  expiry: string;
}

// One order: its lines, marking it ordered, cancelling it, and receiving a delivery with batch and expiry per line.
export function OrderDetail({ setup, uid, onBack }: { setup: StoreSetup; uid: string; onBack: () => void }) {
  const { t } = useTranslation();
  const dayFormat = useDayFormat();
  const [order, setOrder] = useState<Order | null>(null);
  const [entries, setEntries] = useState<Record<string, Entry>>({});
  const [invoice, setInvoice] = useState("");
  const [message, setMessage] = useState<string | null>(null);
  const [changes, setChanges] = useState<CostChange[] | null>(null);

  const reload = useCallback(() => {
    setup.purchasing.getPurchaseOrder(uid).then((found) => {
      setOrder(found);
      setEntries(Object.fromEntries((found?.lines ?? []).map((line) => [
        line.uid,
        { qty: String(Math.max(0, Math.round((line.qty_ordered - line.qty_received) * 1000) / 1000)), cost: (line.unit_cost / 100).toFixed(2), batch: "", expiry: "" },
      ])));
    }, (error: unknown) => setMessage(errorText(t, error)));
  }, [setup, uid, t]);
  useEffect(reload, [reload]);

  if (!order) return <p role="status">{message ?? t("app.loading")}</p>;
  const act = (work: Promise<unknown>) => work.then(() => { setMessage(null); reload(); }, (error: unknown) => setMessage(errorText(t, error)));
  const receivable = order.status === "draft" || order.status === "ordered";
  const set = (lineUid: string, patch: Partial<Entry>) => setEntries({ ...entries, [lineUid]: { ...entries[lineUid]!, ...patch } });

  const receive = (event: FormEvent) => {
    event.preventDefault();
    const list = [];
    for (const line of order.lines) {
      const entry = entries[line.uid]!;
      const qty = typedQty(entry.qty);
      const unitCost = typedMinor(entry.cost);
      if (qty === null) return setMessage(t("store.errors.NEGATIVE_QTY"));
      if (unitCost === null) return setMessage(t("store.errors.INVALID_COST"));
      if (qty === 0) continue;
      const batch = entry.batch.trim() || entry.expiry.trim() ? { batchNumber: entry.batch, expiryDate: entry.expiry } : null;
      list.push({ lineUid: line.uid, qty, unitCost, batch });
    }
    setup.actions.receivePo(uid, list, { supplierInvoiceNumber: invoice }).then((result) => {
      setChanges(result.costChanges);
      setMessage(t("purchases.receive.done"));
      reload();
    }, (error: unknown) => setMessage(errorText(t, error)));
  };

  return (
    <div className="wn-order">
      <h2><bdi dir="ltr">{String(order.order_number)}</bdi> — {order.supplier_name ?? ""}</h2>
      <p data-state={order.state}>{t(`purchases.states.${order.state}`)}</p>
      <button type="button" onClick={onBack}>{t("store.back")}</button>
      {setup.mayManagePurchasing && order.status === "draft" ? <button type="button" onClick={() => act(setup.actions.markOrdered(uid))}>{t("purchases.orders.markOrdered")}</button> : null}
      {setup.mayManagePurchasing && receivable ? <button type="button" onClick={() => act(setup.actions.cancelPurchaseOrder(uid))}>{t("purchases.orders.cancel")}</button> : null}
      {message ? <p role="alert">{message}</p> : null}
      {changes && changes.length > 0 ? (
        <ul className="wn-cost-changes" aria-label={t("purchases.receive.costChanges")}>
          {changes.map((change) => {
            const line = order.lines.find((l) => l.product_uid === change.productUid);
            return (
              <li key={change.productUid}>
                {String(line?.name_ar ?? change.productUid)}: <MoneyText minor={change.previousCost} /> → <MoneyText minor={change.newCost} />
              </li>
            );
          })}
        </ul>
      ) : null}
      <form onSubmit={receive} aria-label={t("purchases.receive.title")}>
        <table className="wn-table" data-table="order-detail">
          <thead>
            <tr>
              <th scope="col">{t("purchases.orders.product")}</th>
              <th scope="col">{t("purchases.orders.unit")}</th>
              <th scope="col">{t("purchases.orders.ordered")}</th>
              <th scope="col">{t("purchases.orders.received")}</th>
              <th scope="col">{t("purchases.orders.cost")}</th>
              {receivable ? (
                <>
                  <th scope="col">{t("purchases.receive.qty")}</th>
                  <th scope="col">{t("purchases.receive.cost")}</th>
                  <th scope="col">{t("purchases.receive.batch")}</th>
                  <th scope="col">{t("purchases.receive.expiry")}</th>
                </>
              ) : null}
            </tr>
          </thead>
          <tbody>
            {order.lines.map((line) => (
              <tr key={line.uid}>
                <td>{String(line.name_ar)}</td>
                <td>{String(line.unit_name ?? "")}</td>
                <td><QuantityText value={line.qty_ordered} /></td>
                <td><QuantityText value={line.qty_received} /></td>
                <td><MoneyText minor={line.unit_cost} /></td>
                {receivable ? (
                  <>
                    <td><input name="receive-qty" dir="ltr" inputMode="decimal" aria-label={t("purchases.receive.qty")} value={entries[line.uid]?.qty ?? ""} onChange={(e) => set(line.uid, { qty: e.target.value })} /></td>
                    <td><input name="receive-cost" dir="ltr" inputMode="decimal" aria-label={t("purchases.receive.cost")} value={entries[line.uid]?.cost ?? ""} onChange={(e) => set(line.uid, { cost: e.target.value })} /></td>
                    <td><input name="receive-batch" dir="ltr" aria-label={t("purchases.receive.batch")} value={entries[line.uid]?.batch ?? ""} onChange={(e) => set(line.uid, { batch: e.target.value })} /></td>
                    <td><DateInput format={dayFormat} name="receive-expiry" aria-label={t("purchases.receive.expiry")} value={entries[line.uid]?.expiry ?? ""} onChange={(day) => set(line.uid, { expiry: day })} /></td>
                  </>
                ) : null}
              </tr>
            ))}
          </tbody>
        </table>
        {receivable && setup.mayManagePurchasing ? (
          <>
            <label>{t("purchases.receipts.invoice")} <input name="supplier-invoice" dir="ltr" value={invoice} onChange={(e) => setInvoice(e.target.value)} /></label>
            <button type="submit" name="receive">{t("purchases.receive.submit")}</button>
          </>
        ) : null}
      </form>
    </div>
  );
}
