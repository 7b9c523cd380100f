import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { ListMore } from "@wendrilo/ui";
import { LIST_PAGE, listMoreTexts } from "../../app/list-more-texts";
import type { OrderListing } from "../../local-db/repository/stock-writes/purchase-reads";
import { errorText } from "./error-text";
import { NewOrder } from "./new-order";
import { OrderDetail } from "./order-detail";
import type { StoreSetup } from "./store-setup";
import { DateTimeText, MoneyText } from "../../i18n/shown-text";

// Purchase orders with their state; a new order; one order's lines and deliveries.
export function OrdersTab({ setup }: { setup: StoreSetup }) {
  const { t, i18n } = useTranslation();
  const [search, setSearch] = useState("");
  const [shown, setShown] = useState(LIST_PAGE);
  const [found, setFound] = useState<{ orders: OrderListing[]; total: number } | null>(null);
  const [open, setOpen] = useState<string | "new" | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [revision, setRevision] = useState(0);
  useEffect(() => {
    let live = true;
    setup.purchasing.listPurchaseOrders({ search, limit: shown }).then(
      (listing) => live && setFound(listing),
      (error: unknown) => live && setFailure(errorText(t, error)),
    );
    return () => {
      live = false;
    };
  }, [setup, search, shown, revision, t]);
  const back = useCallback(() => {
    setOpen(null);
    setRevision((n) => n + 1);
  }, []);
  if (open === "new") return <NewOrder setup={setup} onDone={(uid) => (uid ? setOpen(uid) : back())} />;
  if (open) return <OrderDetail setup={setup} uid={open} onBack={back} />;
  return (
    <div role="tabpanel">
      <div className="wn-toolbar">
        <label>{t("purchases.search")} <input type="search" value={search} onChange={(e) => (setSearch(e.target.value), setShown(LIST_PAGE))} /></label>
        {setup.mayManagePurchasing ? <button type="button" onClick={() => setOpen("new")}>{t("purchases.orders.add")}</button> : null}
      </div>
      {failure ? <p role="alert">{failure}</p> : null}
      {found?.total === 0 ? <p>{t("purchases.orders.none")}</p> : null}
      {found && found.total > 0 ? (
        <>
          <OrderTable rows={found.orders} onOpen={setOpen} />
          <ListMore {...listMoreTexts(t, i18n.language, found.orders.length, found.total)} onMore={() => setShown(shown + LIST_PAGE)} />
        </>
      ) : null}
    </div>
  );
}

function OrderTable({ rows, onOpen }: { rows: OrderListing[]; onOpen: (uid: string) => void }) {
  const { t } = useTranslation();
  return (
    <table className="wn-table" data-table="orders">
      <thead>
        <tr>
          <th scope="col">{t("purchases.orders.number")}</th>
          <th scope="col">{t("purchases.suppliers.name")}</th>
          <th scope="col">{t("purchases.orders.date")}</th>
          <th scope="col">{t("purchases.orders.state")}</th>
          <th scope="col">{t("purchases.total")}</th>
        </tr>
      </thead>
      <tbody>
        {rows.map((row) => (
          <tr key={row.uid}>
            <td><button type="button" className="wn-link" onClick={() => onOpen(row.uid)}><bdi dir="ltr">{String(row.order_number)}</bdi></button></td>
            <td>{row.supplier_name ?? ""}</td>
            <td><DateTimeText at={String(row.order_date)} /></td>
            <td data-state={row.state}>{t(`purchases.states.${row.state}`)}</td>
            <td><MoneyText minor={Number(row.total)} /></td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
