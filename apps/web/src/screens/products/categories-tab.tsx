import { useState, useSyncExternalStore, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import type { CatalogueController } from "../../catalogue/catalogue-controller";
import { catalogueMessageText, isTrouble } from "./catalogue-message";

const text = (value: unknown) => (typeof value === "string" ? value : "");
interface CategoryForm {
  uid: string | null;
  nameAr: string;
  nameEn: string;
  parentUid: string;
  sortOrder: string;
  isActive: boolean;
  kitchenStationUid: string;
}
const EMPTY: CategoryForm = { uid: null, nameAr: "", nameEn: "", parentUid: "", sortOrder: "0", isActive: true, kitchenStationUid: "" };

// The category tree in its order; a category is added or edited in the form under it.
export function CategoriesTab({ controller, mayManage }: { controller: CatalogueController; mayManage: boolean }) {
  const { t } = useTranslation();
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const [form, setForm] = useState<CategoryForm>(EMPTY);
  const edit = (patch: Partial<CategoryForm>) => setForm({ ...form, ...patch });
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const sortOrder = /^-?\d{1,6}$/.test(form.sortOrder.trim()) ? Number(form.sortOrder.trim()) : Number.NaN;
    const message = await controller.saveCategory({ ...form, sortOrder, nameEn: form.nameEn });
    if (message.kind === "categorySaved") setForm(EMPTY);
  };
  return (
    <>
      {state.message ? (
        <p className={isTrouble(state.message) ? "wn-error" : "wn-notice"} role={isTrouble(state.message) ? "alert" : "status"}>
          {catalogueMessageText(t, state.message)}
        </p>
      ) : null}
      <ul className="wn-tree" data-list="categories">
        {state.categories.map(({ row, depth }) => (
          <li key={text(row.uid)} style={{ paddingInlineStart: `${depth * 1.5}rem` }}>
            <bdi>{text(row.name_ar)}</bdi>
            {row.is_active === 0 ? ` (${t("catalogue.inactive")})` : ""}
            {mayManage ? (
              <button
                type="button"
                className="wn-link"
                onClick={() =>
                  setForm({
                    uid: text(row.uid),
                    nameAr: text(row.name_ar),
                    nameEn: text(row.name_en),
                    parentUid: text(row.parent_uid),
                    sortOrder: String(typeof row.sort_order === "number" ? row.sort_order : 0),
                    isActive: row.is_active !== 0,
                    kitchenStationUid: text(row.kitchen_station_uid),
                  })
                }
              >
                {t("catalogue.categories.edit")}
              </button>
            ) : null}
          </li>
        ))}
      </ul>
      {mayManage ? (
        <form className="wn-form" aria-labelledby="wn-category-title" onSubmit={submit}>
          <h2 id="wn-category-title">{form.uid ? t("catalogue.categories.editTitle") : t("catalogue.categories.newTitle")}</h2>
          <label className="wn-field">
            {t("catalogue.fields.nameAr")}
            <input name="category-nameAr" value={form.nameAr} maxLength={200} onChange={(e) => edit({ nameAr: e.target.value })} />
          </label>
          <label className="wn-field">
            {t("catalogue.fields.nameEn")}
            <input name="category-nameEn" value={form.nameEn} maxLength={200} onChange={(e) => edit({ nameEn: e.target.value })} />
          </label>
          <label className="wn-field">
            {t("catalogue.categories.parent")}
            <select name="category-parent" value={form.parentUid} onChange={(e) => edit({ parentUid: e.target.value })}>
              <option value="">{t("catalogue.categories.top")}</option>
              {state.categories
                .filter(({ row }) => text(row.uid) !== form.uid)
                .map(({ row, depth }) => (
                  <option key={text(row.uid)} value={text(row.uid)}>
                    {"— ".repeat(depth)}
                    {text(row.name_ar)}
                  </option>
                ))}
            </select>
          </label>
          <label className="wn-field">
            {t("catalogue.categories.order")}
            <input name="category-order" dir="ltr" inputMode="numeric" value={form.sortOrder} onChange={(e) => edit({ sortOrder: e.target.value })} />
          </label>
          <label className="wn-field">
            {t("catalogue.categories.station")}
            <input name="category-station" dir="ltr" value={form.kitchenStationUid} maxLength={64} onChange={(e) => edit({ kitchenStationUid: e.target.value })} />
          </label>
          <label className="wn-check">
            <input type="checkbox" checked={form.isActive} onChange={(e) => edit({ isActive: e.target.checked })} />
            {t("catalogue.fields.isActive")}
          </label>
          <div className="wn-actions">
            <button type="submit" className="wn-button wn-primary" disabled={state.busy}>{t("catalogue.save")}</button>
            {form.uid ? <button type="button" className="wn-button" onClick={() => setForm(EMPTY)}>{t("catalogue.back")}</button> : null}
          </div>
        </form>
      ) : null}
    </>
  );
}
