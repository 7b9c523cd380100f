import { useState, useSyncExternalStore, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, DataTable, ListMore, Notice, TextField, Toolbar } from "@wendrilo/ui";
import type { CatalogueController, ProductListItem } from "../../catalogue/catalogue-controller";
import { listMoreTexts } from "../../app/list-more-texts";
import { NO_FIGURE } from "../../i18n/number-format";
import { QuantityText } from "../../i18n/shown-text";
import { listMessage } from "./catalogue-message";
import { CatalogueNotice } from "./catalogue-notice";
import { nameIn } from "./chosen-products";
import { ProductEditor } from "./product-editor";

const text = (value: unknown) => (typeof value === "string" ? value : "");

// Finding products by name, SKU or a scanned barcode, and opening one to edit in a dialog over the list.
export function ProductsTab({ controller, mayManage }: { controller: CatalogueController; mayManage: boolean }) {
  const { t, i18n } = useTranslation();
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const [query, setQuery] = useState(state.query);

  const search = async (event: FormEvent) => {
    event.preventDefault();
    await controller.search(query);
    // A scanned code that names one product opens it.
    const found = controller.getState().products;
    if (/^\d{6,}$/.test(query.trim()) && found.length === 1) await controller.open(text(found[0]!.row.uid));
  };
  const open = ({ row }: ProductListItem) => void controller.open(text(row.uid));

  return (
    <>
      {state.editing ? null : <CatalogueNotice message={listMessage(state.message)} />}
      <form role="search" onSubmit={search}>
        <Toolbar>
          <TextField label={t("catalogue.search")} name="product-search" type="search" value={query} onChange={setQuery} autoFocus />
          <Button type="submit">{t("catalogue.find")}</Button>
          {mayManage ? (
            <Actions>
              <Button variant="primary" data-action="new-product" onClick={controller.startNew}>
                {t("catalogue.new")}
              </Button>
            </Actions>
          ) : null}
        </Toolbar>
      </form>
      {state.status === "failed" ? <Notice tone="error">{t("catalogue.loadFailed")}</Notice> : null}
      <div data-list="products">
        <DataTable<ProductListItem>
          label={t("tabs.products")}
          rows={state.products}
          rowKey={({ row }) => text(row.uid)}
          rowData={({ row }) => ({ "data-product": text(row.uid) })}
          onRowClick={open}
          emptyText={state.status === "loading" ? t("app.loading") : t("catalogue.none")}
          columns={[
            { key: "name", header: t("catalogue.product"), cell: ({ row }) => <bdi>{nameIn(i18n.language, { nameAr: text(row.name_ar), nameEn: text(row.name_en) })}</bdi> },
            { key: "sku", header: t("catalogue.fields.sku"), cell: ({ row }) => <bdi dir="ltr">{text(row.sku)}</bdi> },
            { key: "barcode", header: t("catalogue.fields.barcode"), cell: ({ row }) => <bdi dir="ltr">{text(row.barcode)}</bdi> },
            { key: "stock", header: t("catalogue.stock"), align: "end", cell: ({ stock }) => (stock === null ? NO_FIGURE : <QuantityText value={stock} />) },
            { key: "active", header: t("catalogue.fields.isActive"), cell: ({ row }) => (row.is_active === 0 ? t("catalogue.inactive") : t("catalogue.active")) },
          ]}
        />
      </div>
      {state.products.length > 0 ? (
        <ListMore {...listMoreTexts(t, i18n.language, state.products.length, state.total)} busy={state.busy} onMore={() => void controller.showMore()} />
      ) : null}
      {state.editing ? (
        <ProductEditor
          key={text(state.editing.product?.uid) || "new"}
          detail={state.editing}
          message={state.message}
          findComponents={controller.findComponents}
          categories={state.categories}
          busy={state.busy}
          mayManage={mayManage}
          onSave={controller.save}
          onDelete={controller.remove}
          onClose={controller.close}
        />
      ) : null}
    </>
  );
}
