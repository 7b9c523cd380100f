import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button, DataTable, Notice, TextField, Toolbar } from "@wendrilo/ui";
import type { OverviewBatch } from "../../local-db/repository/stock-writes/batch-overview";
import { formatNumber } from "../../i18n/number-format";
import { DateText, DateTimeText, QuantityText } from "../../i18n/shown-text";
import { errorText } from "../purchases/error-text";
import { nameIn } from "./chosen-products";
import type { StoreSetup } from "../purchases/store-setup";

const PAGE = 50;

// Every live batch of the shop with its balance at this branch, first expiring first, a page at a time.
export function BatchOverview({ setup }: { setup: StoreSetup }) {
  const { t, i18n } = useTranslation();
  const [text, setText] = useState("");
  const [offset, setOffset] = useState(0);
  const [page, setPage] = useState<{ batches: OverviewBatch[]; count: number } | null>(null);
  const [message, setMessage] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    Promise.all([setup.stock.listBatchOverview({ text, limit: PAGE, offset }), setup.stock.countBatchOverview({ text })]).then(
      ([batches, count]) => {
        if (!live) return;
        setPage({ batches, count });
        setMessage(null);
      },
      (error: unknown) => live && setMessage(errorText(t, error)),
    );
    return () => {
      live = false;
    };
  }, [setup, text, offset, t]);

  const count = page?.count ?? 0;
  const figure = (value: number) => formatNumber(value, i18n.language);
  return (
    <div className="wn-batch-overview" data-view="batches">
      <Toolbar>
        <TextField
          label={t("stock.overview.search")}
          type="search"
          name="batch-search"
          value={text}
          onChange={(typed) => {
            setText(typed);
            setOffset(0);
          }}
        />
      </Toolbar>
      {message ? <Notice tone="error">{message}</Notice> : null}
      <div data-table="batch-overview">
        <DataTable<OverviewBatch>
          label={t("stock.views.batches")}
          rows={page?.batches ?? []}
          rowKey={(batch) => batch.batchUid}
          rowData={(batch) => ({ "data-batch": batch.batchNumber })}
          emptyText={page === null ? t("app.loading") : t("stock.overview.none")}
          columns={[
            { key: "product", header: t("stock.product"), cell: (batch) => <bdi>{nameIn(i18n.language, batch)}</bdi> },
            { key: "batch", header: t("stock.batchNumber"), cell: (batch) => <bdi dir="ltr">{batch.batchNumber}</bdi> },
            { key: "expiry", header: t("stock.expiry"), cell: (batch) => <DateText at={batch.expiryDate} /> },
            { key: "received", header: t("stock.overview.received"), cell: (batch) => <DateTimeText at={batch.receivedAt} /> },
            { key: "qty", header: t("stock.qty"), align: "end", cell: (batch) => <span data-figure="batch-qty"><QuantityText value={batch.qty} /></span> },
          ]}
        />
      </div>
      {count > 0 ? (
        <nav className="wn-pager" aria-label={t("stock.views.batches")}>
          <Button disabled={offset === 0} onClick={() => setOffset(Math.max(0, offset - PAGE))}>
            {t("stock.overview.previous")}
          </Button>
          <p role="status">{t("stock.overview.page", { from: figure(offset + 1), to: figure(Math.min(offset + PAGE, count)), total: figure(count) })}</p>
          <Button disabled={offset + PAGE >= count} onClick={() => setOffset(offset + PAGE)}>
            {t("stock.overview.next")}
          </Button>
        </nav>
      ) : null}
    </div>
  );
}
