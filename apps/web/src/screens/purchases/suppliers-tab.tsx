import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { tableCountText } from "../../app/list-more-texts";
import { Checkbox, DataTable, Notice, TextField, Toolbar } from "@wendrilo/ui";
import { MoneyText, NumberText } from "../../i18n/shown-text";
import type { SupplierListing } from "../../local-db/repository/stock-writes/suppliers";
import { errorText } from "./error-text";
import type { StoreSetup } from "./store-setup";

// Suppliers with what the shop owes each; a row opens that supplier's account.
export function SuppliersTab({ setup, revision, onOpen }: { setup: StoreSetup; revision: number; onOpen: (uid: string) => void }) {
  const { t, i18n } = useTranslation();
  const [search, setSearch] = useState("");
  const [onlyOwed, setOnlyOwed] = useState(false);
  const [rows, setRows] = useState<SupplierListing[] | null>(null);
  const [failure, setFailure] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    setup.purchasing.listSuppliers({ search, onlyOwed }).then(
      (found) => live && setRows(found),
      (error: unknown) => live && setFailure(errorText(t, error)),
    );
    return () => {
      live = false;
    };
  }, [setup, search, onlyOwed, revision, t]);

  return (
    <>
      <Toolbar>
        <TextField label={t("purchases.search")} type="search" name="supplier-search" value={search} onChange={setSearch} />
        <Checkbox label={t("purchases.suppliers.owed")} checked={onlyOwed} onChange={setOnlyOwed} />
      </Toolbar>
      {failure ? <Notice tone="error">{failure}</Notice> : null}
      {rows ? (
        <div data-table="suppliers">
          <DataTable<SupplierListing>
            label={t("tabs.suppliers")}
            rows={rows}
            rowKey={(row) => row.uid}
            rowData={(row) => ({ "data-uid": row.uid })}
            emptyText={t("purchases.suppliers.none")}
            countText={tableCountText(t, i18n.language)}
            onRowClick={(row) => onOpen(row.uid)}
            columns={[
              { key: "name", header: t("purchases.suppliers.name"), cell: (row) => <bdi>{row.name}</bdi> },
              { key: "phone", header: t("purchases.suppliers.phone"), cell: (row) => <bdi dir="ltr">{String(row.phone ?? "")}</bdi> },
              { key: "orders", header: t("purchases.suppliers.orders"), align: "end", cell: (row) => <NumberText value={row.orderCount} /> },
              { key: "balance", header: t("purchases.suppliers.balance"), align: "end", cell: (row) => <span data-figure="balance"><MoneyText minor={row.balance} /></span> },
            ]}
          />
        </div>
      ) : null}
    </>
  );
}
