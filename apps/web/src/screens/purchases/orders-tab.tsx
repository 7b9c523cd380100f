import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Badge, DataTable, ListMore, Notice, TextField, Toolbar } from "@wendrilo/ui";
import { LIST_PAGE, listMoreTexts } from "../../app/list-more-texts";
import { DateTimeText, MoneyText } from "../../i18n/shown-text";
import type { OrderListing } from "../../local-db/repository/stock-writes/purchase-reads";
import { errorText } from "./error-text";
import type { StoreSetup } from "./store-setup";

// Purchase orders with their state; a row opens that order, its lines and deliveries.
export function OrdersTab({ setup, revision, onOpen }: { setup: StoreSetup; revision: number; onOpen: (uid: string) => void }) {
  const { t, i18n } = useTranslation();
  const [search, setSearch] = useState("");
  const [shown, setShown] = useState(LIST_PAGE);
  const [found, setFound] = useState<{ orders: OrderListing[]; total: number } | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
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
  return (
    <>
      <Toolbar>
        <TextField label={t("purchases.search")} type="search" name="order-search" value={search} onChange={(text) => (setSearch(text), setShown(LIST_PAGE))} />
      </Toolbar>
      {failure ? <Notice tone="error">{failure}</Notice> : null}
      {found ? (
        <div data-table="orders">
          <DataTable<OrderListing>
            label={t("tabs.orders")}
            rows={found.orders}
            rowKey={(row) => row.uid}
            rowData={(row) => ({ "data-uid": row.uid, "data-state": row.state })}
            emptyText={t("purchases.orders.none")}
            onRowClick={(row) => onOpen(row.uid)}
            columns={[
              {
                key: "number",
                header: t("purchases.orders.number"),
                cell: (row) => <bdi dir="ltr">{String(row.order_number)}</bdi>,
              },
              { key: "supplier", header: t("purchases.suppliers.name"), cell: (row) => <bdi>{row.supplier_name ?? ""}</bdi> },
              { key: "date", header: t("purchases.orders.date"), cell: (row) => <DateTimeText at={String(row.order_date)} /> },
              { key: "state", header: t("purchases.orders.state"), cell: (row) => <Badge data-state={row.state}>{t(`purchases.states.${row.state}`)}</Badge> },
              { key: "total", header: t("purchases.total"), align: "end", cell: (row) => <MoneyText minor={Number(row.total)} /> },
            ]}
          />
          {found.total > 0 ? <ListMore {...listMoreTexts(t, i18n.language, found.orders.length, found.total)} onMore={() => setShown(shown + LIST_PAGE)} /> : null}
        </div>
      ) : null}
    </>
  );
}
