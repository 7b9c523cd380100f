import { useCallback, useEffect, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import type { CostChange } from "../../local-db/repository/stock-writes/receive-po";
import { errorText } from "./error-text";
import type { StoreSetup } from "./store-setup";
import { typedMinor, typedQty } from "./typed-number";
import { PurchasesView } from "./purchases-view";
import { Actions, Badge, Button, CellInput, DateInput, Notice, TableFrame, TextField, Toolbar } from "@wendrilo/ui";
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
  const { t, i18n } = useTranslation();
  const dayFormat = useDayFormat();
  const [order, setOrder] = useState<Order | null>(null);
  const [entries, setEntries] = useState<Record<string, Entry>>({});
  const [invoice, setInvoice] = useState("");
  const [message, setMessage] = useState<{ readonly text: string; readonly done: boolean } | null>(null);
  const fail = (text: string) => setMessage({ text, done: false });
  const [changes, setChanges] = useState<CostChange[] | null>(null);

  const reload = useCallback(() => {
    setup.purchasing.getPurchaseOrder(uid).then((found) => {
      setOrder(found);
      setEntries(Object.fromEntries((found?.lines ?? []).map((line) => [
        line.uid,
        { qty: String(Math.max(0, Math.round((line.qty_ordered - line.qty_received) * 1000) / 1000)), cost: (line.unit_cost / 100).toFixed(2), batch: "", expiry: "" },
      ])));
    }, (error: unknown) => fail(errorText(t, error)));
  }, [setup, uid, t]);
  useEffect(reload, [reload]);

  if (!order) {
    return (
      <PurchasesView title={t("routes.purchases")} onBack={onBack}>
        {message ? <Notice tone="error">{message.text}</Notice> : <p role="status">{t("app.loading")}</p>}
      </PurchasesView>
    );
  }
  const act = (work: Promise<unknown>) => work.then(() => { setMessage(null); reload(); }, (error: unknown) => fail(errorText(t, error)));
  const receivable = order.status === "draft" || order.status === "ordered";
  const set = (lineUid: string, patch: Partial<Entry>) => setEntries({ ...entries, [lineUid]: { ...entries[lineUid]!, ...patch } });

  const receive = (event: FormEvent) => {
    event.preventDefault();
    const list = [];
    for (const line of order.lines) {
      const entry = entries[line.uid]!;
      const qty = typedQty(entry.qty);
      const unitCost = typedMinor(entry.cost);
      if (qty === null) return fail(t("store.errors.NEGATIVE_QTY"));
      if (unitCost === null) return fail(t("store.errors.INVALID_COST"));
      if (qty === 0) continue;
      const batch = entry.batch.trim() || entry.expiry.trim() ? { batchNumber: entry.batch, expiryDate: entry.expiry } : null;
      list.push({ lineUid: line.uid, qty, unitCost, batch });
    }
    setup.actions.receivePo(uid, list, { supplierInvoiceNumber: invoice }).then((result) => {
      setChanges(result.costChanges);
      setMessage({ text: t("purchases.receive.done"), done: true });
      reload();
    }, (error: unknown) => fail(errorText(t, error)));
  };

  return (
    <PurchasesView
      title={
        <>
          {t("purchases.orders.number")} <bdi dir="ltr">{String(order.order_number)}</bdi>
        </>
      }
      subtitle={
        <>
          <bdi>{order.supplier_name ?? ""}</bdi>{" "}
          <Badge data-state={order.state}>{t(`purchases.states.${order.state}`)}</Badge>
        </>
      }
      onBack={onBack}
      actions={
        <>
          {setup.mayManagePurchasing && order.status === "draft" ? <Button onClick={() => act(setup.actions.markOrdered(uid))}>{t("purchases.orders.markOrdered")}</Button> : null}
          {setup.mayManagePurchasing && receivable ? (
            <Button variant="danger" onClick={() => act(setup.actions.cancelPurchaseOrder(uid))}>
              {t("purchases.orders.cancel")}
            </Button>
          ) : null}
        </>
      }
    >
      {message ? <Notice tone={message.done ? "success" : "error"}>{message.text}</Notice> : null}
      {changes && changes.length > 0 ? (
        <Notice tone="info" title={t("purchases.receive.costChanges")}>
          <ul className="wn-cost-changes">
            {changes.map((change) => {
              const line = order.lines.find((l) => l.product_uid === change.productUid);
              return (
                <li key={change.productUid}>
                  <bdi>{String(line?.name_ar ?? "")}</bdi>: <MoneyText minor={change.previousCost} /> <span aria-hidden="true">{i18n.dir() === "rtl" ? "←" : "→"}</span> <MoneyText minor={change.newCost} />
                </li>
              );
            })}
          </ul>
        </Notice>
      ) : null}
      <form onSubmit={receive} aria-label={t("purchases.receive.title")}>
        <TableFrame>
          <table data-table="order-detail" aria-label={t("purchases.receive.title")}>
            <thead>
              <tr>
                <th scope="col">{t("purchases.orders.product")}</th>
                <th scope="col">{t("purchases.orders.unit")}</th>
                <th scope="col" className="wn-end">{t("purchases.orders.ordered")}</th>
                <th scope="col" className="wn-end">{t("purchases.orders.received")}</th>
                <th scope="col" className="wn-end">{t("purchases.orders.cost")}</th>
                {receivable ? (
                  <>
                    <th scope="col" className="wn-end">{t("purchases.receive.qty")}</th>
                    <th scope="col" className="wn-end">{t("purchases.receive.cost")}</th>
                    <th scope="col">{t("purchases.receive.batch")}</th>
                    <th scope="col">{t("purchases.receive.expiry")}</th>
                  </>
                ) : null}
              </tr>
            </thead>
            <tbody>
              {order.lines.map((line) => (
                <tr key={line.uid}>
                  <td><bdi>{String(line.name_ar)}</bdi></td>
                  <td><bdi>{String(line.unit_name ?? "")}</bdi></td>
                  <td className="wn-end"><QuantityText value={line.qty_ordered} /></td>
                  <td className="wn-end"><QuantityText value={line.qty_received} /></td>
                  <td className="wn-end"><MoneyText minor={line.unit_cost} /></td>
                  {receivable ? (
                    <>
                      <td><CellInput figure name="receive-qty" label={t("purchases.receive.qty")} value={entries[line.uid]?.qty ?? ""} onChange={(qty) => set(line.uid, { qty })} /></td>
                      <td><CellInput figure name="receive-cost" label={t("purchases.receive.cost")} value={entries[line.uid]?.cost ?? ""} onChange={(cost) => set(line.uid, { cost })} /></td>
                      <td><CellInput name="receive-batch" dir="ltr" label={t("purchases.receive.batch")} value={entries[line.uid]?.batch ?? ""} onChange={(batch) => set(line.uid, { batch })} /></td>
                      <td><DateInput format={dayFormat} name="receive-expiry" className="wn-cell-input" aria-label={t("purchases.receive.expiry")} value={entries[line.uid]?.expiry ?? ""} onChange={(day) => set(line.uid, { expiry: day })} /></td>
                    </>
                  ) : null}
                </tr>
              ))}
            </tbody>
          </table>
        </TableFrame>
        {receivable && setup.mayManagePurchasing ? (
          <Toolbar>
            <TextField label={t("purchases.receipts.invoice")} name="supplier-invoice" dir="ltr" value={invoice} onChange={setInvoice} />
            <Actions>
              <Button type="submit" variant="primary" name="receive">
                {t("purchases.receive.submit")}
              </Button>
            </Actions>
          </Toolbar>
        ) : null}
      </form>
    </PurchasesView>
  );
}
