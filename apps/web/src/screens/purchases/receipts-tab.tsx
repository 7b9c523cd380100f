import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import type { Row } from "../../local-db/statement-driver";
import { errorText } from "./error-text";
import type { StoreSetup } from "./store-setup";
import { DateTimeText, MoneyText } from "../../i18n/shown-text";

// Deliveries received, with the supplier's invoice number.
export function ReceiptsTab({ setup }: { setup: StoreSetup }) {
  const { t } = useTranslation();
  const [search, setSearch] = useState("");
  const [rows, setRows] = useState<Row[] | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    setup.purchasing.listReceipts({ search }).then(
      (found) => live && setRows(found),
      (error: unknown) => live && setFailure(errorText(t, error)),
    );
    return () => {
      live = false;
    };
  }, [setup, search, t]);
  return (
    <div role="tabpanel">
      <label>
        {t("purchases.search")} <input type="search" value={search} onChange={(e) => setSearch(e.target.value)} />
      </label>
      {failure ? <p role="alert">{failure}</p> : null}
      {rows?.length === 0 ? <p>{t("purchases.receipts.none")}</p> : null}
      {rows && rows.length > 0 ? (
        <table className="wn-table" data-table="receipts">
          <thead>
            <tr>
              <th scope="col">{t("purchases.receipts.at")}</th>
              <th scope="col">{t("purchases.orders.number")}</th>
              <th scope="col">{t("purchases.suppliers.name")}</th>
              <th scope="col">{t("purchases.receipts.invoice")}</th>
              <th scope="col">{t("purchases.total")}</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row) => (
              <tr key={String(row.uid)}>
                <td><DateTimeText at={String(row.received_at)} /></td>
                <td><bdi dir="ltr">{String(row.order_number ?? "")}</bdi></td>
                <td>{String(row.supplier_name ?? "")}</td>
                <td><bdi dir="ltr">{String(row.supplier_invoice_number ?? "")}</bdi></td>
                <td><MoneyText minor={Number(row.total)} /></td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : null}
    </div>
  );
}
