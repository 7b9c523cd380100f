import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { DataTable, ListMore, Notice, TextField, Toolbar } from "@wendrilo/ui";
import { LIST_PAGE, listMoreTexts } from "../../app/list-more-texts";
import { DateTimeText, MoneyText } from "../../i18n/shown-text";
import type { Counted } from "../../local-db/repository/counted";
import type { Row } from "../../local-db/statement-driver";
import { errorText } from "./error-text";
import type { StoreSetup } from "./store-setup";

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
    <>
      <Toolbar>
        <TextField label={t("purchases.search")} type="search" name="receipt-search" value={search} onChange={(text) => (setSearch(text), setShown(LIST_PAGE))} />
      </Toolbar>
      {failure ? <Notice tone="error">{failure}</Notice> : null}
      {found ? (
        <div data-table="receipts">
          <DataTable<Row>
            label={t("tabs.invoices")}
            rows={found.rows}
            rowKey={(row) => String(row.uid)}
            emptyText={t("purchases.receipts.none")}
            columns={[
              { key: "at", header: t("purchases.receipts.at"), cell: (row) => <DateTimeText at={String(row.received_at)} /> },
              { key: "order", header: t("purchases.orders.number"), cell: (row) => <bdi dir="ltr">{String(row.order_number ?? "")}</bdi> },
              { key: "supplier", header: t("purchases.suppliers.name"), cell: (row) => <bdi>{String(row.supplier_name ?? "")}</bdi> },
              { key: "invoice", header: t("purchases.receipts.invoice"), cell: (row) => <bdi dir="ltr">{String(row.supplier_invoice_number ?? "")}</bdi> },
              { key: "total", header: t("purchases.total"), align: "end", cell: (row) => <MoneyText minor={Number(row.total)} /> },
            ]}
          />
          {found.total > 0 ? <ListMore {...listMoreTexts(t, i18n.language, found.rows.length, found.total)} onMore={() => setShown(shown + LIST_PAGE)} /> : null}
        </div>
      ) : null}
    </>
  );
}
