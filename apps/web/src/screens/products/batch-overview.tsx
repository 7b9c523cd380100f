import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import type { OverviewBatch } from "../../local-db/repository/stock-writes/batch-overview";
import { errorText } from "../purchases/error-text";
import { nameIn } from "./chosen-products";
import type { StoreSetup } from "../purchases/store-setup";
import { DateText, DateTimeText, QuantityText } from "../../i18n/shown-text";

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
  return (
    <div className="wn-batch-overview" data-view="batches">
      <label>
        {t("stock.overview.search")}{" "}
        <input type="search" name="batch-search" value={text} onChange={(e) => { setText(e.target.value); setOffset(0); }} />
      </label>
      {message ? <p role="alert">{message}</p> : null}
      {page !== null && count === 0 ? <p role="status">{t("stock.overview.none")}</p> : null}
      <table className="wn-table" data-table="batch-overview">
        <thead>
          <tr>
            <th scope="col">{t("stock.product")}</th>
            <th scope="col">{t("stock.batchNumber")}</th>
            <th scope="col">{t("stock.expiry")}</th>
            <th scope="col">{t("stock.overview.received")}</th>
            <th scope="col">{t("stock.qty")}</th>
          </tr>
        </thead>
        <tbody>
          {(page?.batches ?? []).map((batch) => (
            <tr key={batch.batchUid} data-batch={batch.batchNumber}>
              <td>{nameIn(i18n.language, batch)}</td>
              <td><bdi dir="ltr">{batch.batchNumber}</bdi></td>
              <td><DateText at={batch.expiryDate} /></td>
              <td><DateTimeText at={batch.receivedAt} /></td>
              <td data-figure="batch-qty"><QuantityText value={batch.qty} /></td>
            </tr>
          ))}
        </tbody>
      </table>
      {count > 0 ? (
        <nav className="wn-pager" aria-label={t("stock.views.batches")}>
          <button type="button" disabled={offset === 0} onClick={() => setOffset(Math.max(0, offset - PAGE))}>{t("stock.overview.previous")}</button>
          <span role="status" dir="ltr">{t("stock.overview.page", { from: offset + 1, to: Math.min(offset + PAGE, count), count })}</span>
          <button type="button" disabled={offset + PAGE >= count} onClick={() => setOffset(offset + PAGE)}>{t("stock.overview.next")}</button>
        </nav>
      ) : null}
    </div>
  );
}
