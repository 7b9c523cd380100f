import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import type { TreeCategory } from "../../catalogue/category-tree";
import type { CatalogueMessage, ComponentChoice, ProductDetail } from "../../catalogue/catalogue-controller";
import type { ProductDraft } from "../../local-db/repository/product-writes";
import { fieldLabel } from "./catalogue-message";
import { draftOf, emptyUnit, formOf, type ProductForm, type UnitForm } from "./product-form";
import { UnitsTable } from "./units-table";
import { ComponentPicker } from "./component-picker";

const text = (value: unknown) => (typeof value === "string" ? value : "");

interface EditorProps {
  detail: ProductDetail;
  findComponents: (text: string, forUid: string | null) => Promise<ComponentChoice[]>;
  categories: readonly TreeCategory[];
  busy: boolean;
  mayManage: boolean;
  onSave: (draft: ProductDraft) => Promise<CatalogueMessage>;
  onDelete: (uid: string) => Promise<CatalogueMessage>;
  onClose: () => void;
}

// One product's fields, units and recipe; without the right to manage the catalogue it is read only.
export function ProductEditor({ detail, findComponents, categories, busy, mayManage, onSave, onDelete, onClose }: EditorProps) {
  const { t } = useTranslation();
  const [form, setForm] = useState<ProductForm>(() => formOf(detail));
  const [badField, setBadField] = useState<string | null>(null);
  const [confirmDelete, setConfirmDelete] = useState(false);
  const edit = (patch: Partial<ProductForm>) => setForm({ ...form, ...patch });
  const locked = busy || !mayManage;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const made = draftOf(form);
    setBadField(made.ok ? null : made.field);
    if (made.ok) void onSave(made.draft);
  };
  const field = (key: "nameAr" | "nameEn" | "sku" | "barcode" | "plu" | "cost" | "minStock" | "openingStock", ltr = false) => (
    <label className="wn-field">
      {t(`catalogue.fields.${key}`)}
      <input
        name={`product-${key}`}
        value={form[key]}
        dir={ltr ? "ltr" : undefined}
        inputMode={["cost", "minStock", "openingStock"].includes(key) ? "decimal" : undefined}
        maxLength={200}
        readOnly={locked}
        aria-invalid={badField === key || undefined}
        onChange={(e) => edit({ [key]: e.target.value })}
      />
    </label>
  );
  // Names of the components on the recipe, so a line shows what it draws from.
  const [names, setNames] = useState<ReadonlyMap<string, string>>(
    () => new Map(detail.recipe.map((line) => [text(line.component_product_uid), text(line.component_name)])),
  );

  return (
    <form className="wn-form" aria-labelledby="wn-product-title" onSubmit={submit} onKeyDown={(e) => e.key === "Escape" && onClose()}>
      <h2 id="wn-product-title">{form.uid ? t("catalogue.editTitle") : t("catalogue.newTitle")}</h2>
      {badField ? <p role="alert" className="wn-error">{fieldLabel(t, badField)}: {t("catalogue.refused.invalid")}</p> : null}
      {field("nameAr")}
      {field("nameEn")}
      {field("sku", true)}
      {field("barcode", true)}
      {field("plu", true)}
      <label className="wn-field">
        {t("catalogue.fields.categoryUid")}
        <select name="product-category" value={form.categoryUid} disabled={locked} onChange={(e) => edit({ categoryUid: e.target.value })}>
          <option value="">{t("catalogue.noCategory")}</option>
          {categories.map(({ row, depth }) => (
            <option key={text(row.uid)} value={text(row.uid)}>
              {"— ".repeat(depth)}
              {text(row.name_ar)}
            </option>
          ))}
        </select>
      </label>
      {field("cost", true)}
      {field("minStock", true)}
      {!form.uid && !form.composite ? field("openingStock", true) : null}
      <label className="wn-check">
        <input type="checkbox" name="product-active" checked={form.isActive} disabled={locked} onChange={(e) => edit({ isActive: e.target.checked })} />
        {t("catalogue.fields.isActive")}
      </label>
      <label className="wn-check">
        <input type="checkbox" name="product-composite" checked={form.composite} disabled={locked} onChange={(e) => edit({ composite: e.target.checked })} />
        {t("catalogue.fields.composite")}
      </label>

      <UnitsTable units={form.units} locked={locked} onChange={(units: readonly UnitForm[]) => edit({ units })} />
      {mayManage ? (
        <button type="button" className="wn-button" disabled={busy} onClick={() => edit({ units: [...form.units, emptyUnit(false)] })}>
          {t("catalogue.units.add")}
        </button>
      ) : null}

      {form.composite ? (
        <fieldset>
          <legend>{t("catalogue.recipe.title")}</legend>
          {form.recipe.map((line, index) => (
            <div className="wn-inline" key={index}>
              <ComponentPicker
                chosen={line.componentUid ? { uid: line.componentUid, name: names.get(line.componentUid) ?? "" } : null}
                disabled={locked}
                find={(typed) => findComponents(typed, form.uid || null)}
                onPick={(choice) => {
                  setNames(new Map(names).set(choice.uid, choice.name));
                  edit({ recipe: form.recipe.map((l, i) => (i === index ? { ...l, componentUid: choice.uid } : l)) });
                }}
              />
              <input
                aria-label={t("catalogue.recipe.qty")}
                dir="ltr"
                inputMode="decimal"
                value={line.qty}
                readOnly={locked}
                onChange={(e) => edit({ recipe: form.recipe.map((l, i) => (i === index ? { ...l, qty: e.target.value } : l)) })}
              />
              {mayManage ? (
                <button type="button" className="wn-button" disabled={busy} onClick={() => edit({ recipe: form.recipe.filter((_, i) => i !== index) })}>
                  {t("catalogue.recipe.remove")}
                </button>
              ) : null}
            </div>
          ))}
          {mayManage ? (
            <button type="button" className="wn-button" disabled={busy} onClick={() => edit({ recipe: [...form.recipe, { componentUid: "", qty: "1" }] })}>
              {t("catalogue.recipe.add")}
            </button>
          ) : null}
        </fieldset>
      ) : null}

      <div className="wn-actions">
        {mayManage ? (
          <button type="submit" className="wn-button wn-primary" disabled={busy} data-action="save-product">
            {t("catalogue.save")}
          </button>
        ) : null}
        <button type="button" className="wn-button" data-action="close-product" onClick={onClose}>
          {t("catalogue.back")}
        </button>
        {mayManage && form.uid && !confirmDelete ? (
          <button type="button" className="wn-button wn-danger" disabled={busy} onClick={() => setConfirmDelete(true)}>
            {t("catalogue.delete")}
          </button>
        ) : null}
      </div>
      {confirmDelete && form.uid ? (
        <div role="alertdialog" aria-labelledby="wn-product-delete" className="wn-notice">
          <p id="wn-product-delete">{t("catalogue.deleteConfirm", { name: form.nameAr })}</p>
          <div className="wn-actions">
            <button type="button" className="wn-button wn-danger" autoFocus disabled={busy} data-action="confirm-delete" onClick={() => void onDelete(form.uid!)}>
              {t("catalogue.delete")}
            </button>
            <button type="button" className="wn-button" onClick={() => setConfirmDelete(false)}>
              {t("catalogue.back")}
            </button>
          </div>
        </div>
      ) : null}
    </form>
  );
}
