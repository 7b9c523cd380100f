import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { ListMore } from "@wendrilo/ui";
import { LIST_PAGE, listMoreTexts } from "../../app/list-more-texts";
import type { Counted } from "../../local-db/repository/counted";
import { errorText } from "./error-text";
import type { StoreSetup } from "./store-setup";
import { DateTimeText, MoneyText } from "../../i18n/shown-text";

// Deliveries received, with the supplier's invoice number.
export function ReceiptsTab({ setup }: { setup: StoreSetup }) {
  const { t, i18n } = useTranslation();
  const [search, setSearch] = useState("");
  const [shown, setShown] = useState(LIST_PAGE);
  const [found, setFound] = useState<Counted | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    setup.purchasing.listReceipts({ search, limit: shown }).then(
      (listing) => live && setFound(listing),
      (error: unknown) => live && setFailure(errorText(t, error)),
    );
    return () => {
      live = false;
    };
  }, [setup, search, shown, t]);
  return (
    <div role="tabpanel">
      <label>
        {t("purchases.search")} <input type="search" value={search} onChange={(e) => (setSearch(e.target.value), setShown(LIST_PAGE))} />
      </label>
      {failure ? <p role="alert">{failure}</p> : null}
      {found?.total === 0 ? <p>{t("purchases.receipts.none")}</p> : null}
      {found && found.total > 0 ? (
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
            {found.rows.map((row) => (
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
      {found && found.total > 0 ? (
        <ListMore {...listMoreTexts(t, i18n.language, found.rows.length, found.total)} onMore={() => setShown(shown + LIST_PAGE)} />
      ) : null}
    </div>
  );
}
