import { useState, useSyncExternalStore, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import type { CatalogueController } from "../../catalogue/catalogue-controller";
import { catalogueMessageText, isTrouble } from "./catalogue-message";
import { ProductEditor } from "./product-editor";
import { ListMore } from "@wendrilo/ui";
import { listMoreTexts } from "../../app/list-more-texts";
import { QuantityText } from "../../i18n/shown-text";

const text = (value: unknown) => (typeof value === "string" ? value : "");

// Finding products by name, SKU or a scanned barcode, and opening one to edit.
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

  const message = state.message ? (
    <p className={isTrouble(state.message) ? "wn-error" : "wn-notice"} role={isTrouble(state.message) ? "alert" : "status"} data-message={state.message.kind}>
      {catalogueMessageText(t, state.message)}
    </p>
  ) : null;

  if (state.editing) {
    return (
      <>
        {message}
        <ProductEditor
          key={text(state.editing.product?.uid) || "new"}
          detail={state.editing}
          findComponents={controller.findComponents}
          categories={state.categories}
          busy={state.busy}
          mayManage={mayManage}
          onSave={controller.save}
          onDelete={controller.remove}
          onClose={controller.close}
        />
      </>
    );
  }
  return (
    <>
      {message}
      <form className="wn-form wn-inline" role="search" onSubmit={search}>
        <label className="wn-field">
          {t("catalogue.search")}
          <input name="product-search" type="search" value={query} onChange={(e) => setQuery(e.target.value)} autoFocus />
        </label>
        <button type="submit" className="wn-button">{t("catalogue.find")}</button>
        {mayManage ? (
          <button type="button" className="wn-button wn-primary" onClick={controller.startNew}>
            {t("catalogue.new")}
          </button>
        ) : null}
      </form>
      {state.status === "loading" ? <p role="status">{t("app.loading")}</p> : null}
      {state.status === "failed" ? <p role="alert">{t("catalogue.loadFailed")}</p> : null}
      {state.status === "ready" && state.products.length === 0 ? <p>{t("catalogue.none")}</p> : null}
      {state.products.length > 0 ? (
        <table className="wn-table" data-list="products">
          <thead>
            <tr>
              <th scope="col">{t("catalogue.fields.nameAr")}</th>
              <th scope="col">{t("catalogue.fields.sku")}</th>
              <th scope="col">{t("catalogue.fields.barcode")}</th>
              <th scope="col">{t("catalogue.stock")}</th>
              <th scope="col">{t("catalogue.fields.isActive")}</th>
            </tr>
          </thead>
          <tbody>
            {state.products.map(({ row, stock }) => (
              <tr key={text(row.uid)}>
                <td>
                  <button type="button" className="wn-link" onClick={() => void controller.open(text(row.uid))}>
                    <bdi>{text(row.name_ar)}</bdi>
                  </button>
                </td>
                <td><bdi dir="ltr">{text(row.sku)}</bdi></td>
                <td><bdi dir="ltr">{text(row.barcode)}</bdi></td>
                <td>{stock === null ? "—" : <QuantityText value={stock} />}</td>
                <td>{row.is_active === 0 ? t("catalogue.inactive") : t("catalogue.active")}</td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : null}
      {state.products.length > 0 ? (
        <ListMore {...listMoreTexts(t, i18n.language, state.products.length, state.total)} busy={state.busy} onMore={() => void controller.showMore()} />
      ) : null}
    </>
  );
}
