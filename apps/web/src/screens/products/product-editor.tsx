import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, CellInput, Checkbox, EmptyRow, FormGrid, ModalDialog, Notice, NumberField, RowAction, SelectField, TableFrame, TextField } from "@wendrilo/ui";
import type { TreeCategory } from "../../catalogue/category-tree";
import type { CatalogueMessage, ComponentChoice, ProductDetail } from "../../catalogue/catalogue-controller";
import type { ProductDraft } from "../../local-db/repository/product-writes";
import { fieldLabel } from "./catalogue-message";
import { CatalogueNotice } from "./catalogue-notice";
import { nameIn } from "./chosen-products";
import { draftOf, emptyUnit, formOf, type ProductForm, type UnitForm } from "./product-form";
import { UnitsTable } from "./units-table";
import { ComponentPicker } from "./component-picker";

const text = (value: unknown) => (typeof value === "string" ? value : "");
type TextKey = "nameAr" | "nameEn" | "sku" | "barcode" | "plu";
type FigureKey = "cost" | "minStock" | "openingStock";

interface EditorProps {
  detail: ProductDetail;
  /** What the last write said; shown in the dialog, where the person is looking. */
  message: CatalogueMessage | null;
  findComponents: (text: string, forUid: string | null) => Promise<ComponentChoice[]>;
  categories: readonly TreeCategory[];
  busy: boolean;
  mayManage: boolean;
  onSave: (draft: ProductDraft) => Promise<CatalogueMessage>;
  onDelete: (uid: string) => Promise<CatalogueMessage>;
  onClose: () => void;
}

// One product's fields, units and recipe in a dialog over the list; without the right to manage the
// catalogue it is read only.
export function ProductEditor({ detail, message, findComponents, categories, busy, mayManage, onSave, onDelete, onClose }: EditorProps) {
  const { t, i18n } = useTranslation();
  const [form, setForm] = useState<ProductForm>(() => formOf(detail));
  const [badField, setBadField] = useState<string | null>(null);
  const [confirmDelete, setConfirmDelete] = useState(false);
  const edit = (patch: Partial<ProductForm>) => setForm({ ...form, ...patch });
  const locked = busy || !mayManage;

  const submit = () => {
    const made = draftOf(form);
    setBadField(made.ok ? null : made.field);
    if (made.ok) void onSave(made.draft);
  };
  const error = (key: string) => (badField === key ? t("catalogue.refused.invalid") : undefined);
  const textField = (key: TextKey, dir: "ltr" | "rtl", autoFocus = false) => (
    <TextField
      label={t(`catalogue.fields.${key}`)}
      name={`product-${key}`}
      dir={dir}
      maxLength={200}
      autoFocus={autoFocus}
      readOnly={locked}
      error={error(key)}
      value={form[key]}
      onChange={(typed) => edit({ [key]: typed })}
    />
  );
  const figureField = (key: FigureKey) => (
    <NumberField label={t(`catalogue.fields.${key}`)} name={`product-${key}`} maxLength={200} readOnly={locked} error={error(key)} value={form[key]} onChange={(typed) => edit({ [key]: typed })} />
  );
  // Names of the components on the recipe, so a line shows what it draws from.
  const [names, setNames] = useState<ReadonlyMap<string, string>>(
    () => new Map(detail.recipe.map((line) => [text(line.component_product_uid), text(line.component_name)])),
  );
  const setLine = (index: number, patch: Partial<ProductForm["recipe"][number]>) => edit({ recipe: form.recipe.map((l, i) => (i === index ? { ...l, ...patch } : l)) });

  return (
    <ModalDialog
      title={form.uid ? t("catalogue.editTitle") : t("catalogue.newTitle")}
      titleId="wn-product-title"
      className="wn-product-dialog"
      onClose={onClose}
      onConfirm={mayManage ? submit : undefined}
    >
      <CatalogueNotice message={message} />
      {badField ? (
        <Notice tone="error">
          {fieldLabel(t, badField)}: {t("catalogue.refused.invalid")}
        </Notice>
      ) : null}
      <FormGrid>
        {textField("nameAr", "rtl", true)}
        {textField("nameEn", "ltr")}
        {textField("sku", "ltr")}
        {textField("barcode", "ltr")}
        {textField("plu", "ltr")}
        <SelectField label={t("catalogue.fields.categoryUid")} name="product-category" value={form.categoryUid} disabled={locked} onChange={(categoryUid) => edit({ categoryUid })}>
          <option value="">{t("catalogue.noCategory")}</option>
          {categories.map(({ row, depth }) => (
            <option key={text(row.uid)} value={text(row.uid)}>
              {"— ".repeat(depth)}
              {nameIn(i18n.language, { nameAr: text(row.name_ar), nameEn: text(row.name_en) })}
            </option>
          ))}
        </SelectField>
        {figureField("cost")}
        {figureField("minStock")}
        {!form.uid && !form.composite ? figureField("openingStock") : null}
        <Checkbox label={t("catalogue.fields.isActive")} name="product-active" checked={form.isActive} disabled={locked} onChange={(isActive) => edit({ isActive })} />
        <Checkbox label={t("catalogue.fields.composite")} name="product-composite" checked={form.composite} disabled={locked} onChange={(composite) => edit({ composite })} />
      </FormGrid>

      <h3 className="wn-section-title">{t("catalogue.units.title")}</h3>
      <UnitsTable units={form.units} locked={locked} onChange={(units: readonly UnitForm[]) => edit({ units })} />
      {mayManage ? (
        <Button disabled={busy} onClick={() => edit({ units: [...form.units, emptyUnit(false)] })}>
          {t("catalogue.units.add")}
        </Button>
      ) : null}

      {form.composite ? (
        <>
          <h3 className="wn-section-title">{t("catalogue.recipe.title")}</h3>
          <TableFrame>
            <table data-list="recipe" aria-label={t("catalogue.recipe.title")}>
              <thead>
                <tr>
                  <th scope="col">{t("catalogue.recipe.component")}</th>
                  <th scope="col" className="wn-end">
                    {t("catalogue.recipe.qty")}
                  </th>
                  <th scope="col">
                    <span className="wn-visually-hidden">{t("catalogue.recipe.remove")}</span>
                  </th>
                </tr>
              </thead>
              <tbody>
                {form.recipe.length === 0 ? (
                  <EmptyRow columns={3}>{t("catalogue.recipe.none")}</EmptyRow>
                ) : null}
                {form.recipe.map((line, index) => (
                  <tr key={index}>
                    <td>
                      <ComponentPicker
                        chosen={line.componentUid ? { uid: line.componentUid, name: names.get(line.componentUid) ?? "" } : null}
                        disabled={locked}
                        find={(typed) => findComponents(typed, form.uid || null)}
                        onPick={(choice) => {
                          setNames(new Map(names).set(choice.uid, choice.name));
                          setLine(index, { componentUid: choice.uid });
                        }}
                      />
                    </td>
                    <td className="wn-end">
                      <CellInput figure className="wn-count-input" label={t("catalogue.recipe.qty")} value={line.qty} readOnly={locked} onChange={(qty) => setLine(index, { qty })} />
                    </td>
                    <RowAction
                      label={t("catalogue.recipe.remove")}
                      offered={mayManage}
                      disabled={busy}
                      onClick={() => edit({ recipe: form.recipe.filter((_, i) => i !== index) })}
                    />
                  </tr>
                ))}
              </tbody>
            </table>
          </TableFrame>
          {mayManage ? (
            <Button disabled={busy} onClick={() => edit({ recipe: [...form.recipe, { componentUid: "", qty: "1" }] })}>
              {t("catalogue.recipe.add")}
            </Button>
          ) : null}
        </>
      ) : null}

      {confirmDelete && form.uid ? (
        <div role="alertdialog" aria-labelledby="wn-product-delete">
          <Notice tone="warning">
            <p id="wn-product-delete">{t("catalogue.deleteConfirm", { name: form.nameAr })}</p>
            <Actions>
              <Button variant="danger" autoFocus disabled={busy} data-action="confirm-delete" onClick={() => void onDelete(form.uid!)}>
                {t("catalogue.delete")}
              </Button>
              <Button onClick={() => setConfirmDelete(false)}>{t("catalogue.back")}</Button>
            </Actions>
          </Notice>
        </div>
      ) : null}
      <Actions>
        {mayManage ? (
          <Button type="submit" variant="primary" disabled={busy} data-action="save-product">
            {t("catalogue.save")}
          </Button>
        ) : null}
        <Button data-action="close-product" onClick={onClose}>
          {t("catalogue.back")}
        </Button>
        {mayManage && form.uid && !confirmDelete ? (
          <Button variant="danger" disabled={busy} onClick={() => setConfirmDelete(true)}>
            {t("catalogue.delete")}
          </Button>
        ) : null}
      </Actions>
    </ModalDialog>
  );
}
