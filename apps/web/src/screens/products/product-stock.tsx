import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, Card, CellInput, DataTable, DateInput, EmptyRow, ListMore, Notice, TableFrame, Toolbar } from "@wendrilo/ui";
import { LIST_PAGE, listMoreTexts } from "../../app/list-more-texts";
import { STOCK_REASONS, enumText } from "../../i18n/enumerations";
import { DateText, DateTimeText, QuantityText } from "../../i18n/shown-text";
import { useDayFormat } from "../../i18n/use-day-format";
import type { BatchBalance } from "../../local-db/repository/batches";
import type { Counted } from "../../local-db/repository/counted";
import type { ProductRow } from "../../local-db/repository/rows";
import type { Row } from "../../local-db/statement-driver";
import { errorText } from "../purchases/error-text";
import type { StoreSetup } from "../purchases/store-setup";
import { nameIn } from "./chosen-products";
import { AdjustForm, OpenBatchForm } from "./stock-forms";

// One product's stock at this branch, in place of the balances with a way back: its adjustment, its batches
// and its movements.
export function ProductStock({ setup, product, onBack }: { setup: StoreSetup; product: ProductRow; onBack: () => void }) {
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
  const act = (work: Promise<unknown>) =>
    work.then(
      () => {
        setMessage(null);
        reload();
      },
      (error: unknown) => setMessage(errorText(t, error)),
    );
  const invalid = () => setMessage(t("store.errors.invalid_qty"));
  const may = setup.mayUpdateInventory;
  return (
    <div className="wn-product-stock" data-view="product">
      <Toolbar>
        <h2 className="wn-section-title">
          <bdi>{nameIn(i18n.language, { nameAr: product.name_ar, nameEn: product.name_en })}</bdi>
        </h2>
        <Actions>
          <Button data-action="back" onClick={onBack}>
            {t("store.back")}
          </Button>
        </Actions>
      </Toolbar>
      {message ? <Notice tone="error">{message}</Notice> : null}
      {may ? (
        <Card title={t("stock.adjust.title")}>
          <AdjustForm onSubmit={(qtyDelta, reason, notes) => act(setup.stock.adjustStock({ productUid: product.uid, qtyDelta, reason, notes }))} onInvalid={invalid} />
        </Card>
      ) : null}
      <Card title={t("stock.batches")}>
        <TableFrame>
          <table data-table="batches" aria-label={t("stock.batches")}>
            <thead>
              <tr>
                <th scope="col">{t("stock.batchNumber")}</th>
                <th scope="col">{t("stock.expiry")}</th>
                <th scope="col" className="wn-end">
                  {t("stock.qty")}
                </th>
                {may ? (
                  <th scope="col">
                    <span className="wn-visually-hidden">{t("store.save")}</span>
                  </th>
                ) : null}
              </tr>
            </thead>
            <tbody>
              {batches.length === 0 ? (
                <EmptyRow columns={may ? 4 : 3}>{t("stock.noBatches")}</EmptyRow>
              ) : null}
              {batches.map((batch) => (
                <BatchRow key={batch.uid} batch={batch} may={may} onEdit={(change) => act(setup.stock.updateBatch(batch.uid, change))} onWriteOff={() => act(setup.stock.writeOffBatch(batch.uid))} />
              ))}
            </tbody>
          </table>
        </TableFrame>
        {may ? <OpenBatchForm onSubmit={(request) => act(setup.stock.openBatch({ productUid: product.uid, ...request }))} onInvalid={invalid} /> : null}
      </Card>
      <Card title={t("stock.movements")}>
        <div data-table="movements">
          <DataTable<Row>
            label={t("stock.movements")}
            rows={movements.rows}
            rowKey={(m) => String(m.uid)}
            rowData={(m) => ({ "data-reason": String(m.reason) })}
            emptyText={t("stock.noMovements")}
            columns={[
              { key: "at", header: t("stock.at"), cell: (m) => <DateTimeText at={String(m.created_at)} /> },
              { key: "reason", header: t("stock.adjust.reason"), cell: (m) => enumText(t, STOCK_REASONS, m.reason) },
              { key: "qty", header: t("stock.qty"), align: "end", cell: (m) => <QuantityText value={Number(m.qty_delta)} /> },
              { key: "notes", header: t("stock.notes"), cell: (m) => <bdi>{typeof m.notes === "string" ? m.notes : ""}</bdi> },
            ]}
          />
        </div>
        <ListMore {...listMoreTexts(t, i18n.language, movements.rows.length, movements.total)} onMore={() => setShown(shown + LIST_PAGE)} />
      </Card>
    </div>
  );
}

function BatchRow({ batch, may, onEdit, onWriteOff }: {
  batch: BatchBalance;
  may: boolean;
  onEdit: (change: { batchNumber: string; expiryDate: string | null }) => void;
  onWriteOff: () => void;
}) {
  const { t } = useTranslation();
  const dayFormat = useDayFormat();
  const [number, setNumber] = useState(batch.batchNumber);
  const [expiry, setExpiry] = useState(batch.expiryDate ?? "");
  return (
    <tr data-batch={batch.batchNumber}>
      <td>{may ? <CellInput label={t("stock.batchNumber")} dir="ltr" value={number} onChange={setNumber} /> : <bdi dir="ltr">{batch.batchNumber}</bdi>}</td>
      <td>{may ? <DateInput className="wn-cell-input" format={dayFormat} aria-label={t("stock.expiry")} value={expiry} onChange={setExpiry} /> : <DateText at={batch.expiryDate} />}</td>
      <td className="wn-end" data-figure="batch-qty">
        <QuantityText value={batch.qty} />
      </td>
      {may ? (
        <td className="wn-row-actions">
          <Button variant="quiet" onClick={() => onEdit({ batchNumber: number, expiryDate: expiry || null })}>
            {t("store.save")}
          </Button>
          <Button variant="quiet" onClick={onWriteOff}>
            {t("stock.writeOff")}
          </Button>
        </td>
      ) : null}
    </tr>
  );
}
