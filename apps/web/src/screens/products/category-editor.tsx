import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, Checkbox, FormGrid, ModalDialog, NumberField, SelectField, TextField } from "@wendrilo/ui";
import type { CatalogueMessage } from "../../catalogue/catalogue-controller";
import type { TreeCategory } from "../../catalogue/category-tree";
import type { CategoryDraft } from "../../local-db/repository/category-writes";
import type { KitchenStation } from "../../receipts/kitchen-printing";
import { CatalogueNotice } from "./catalogue-notice";
import { nameIn } from "./chosen-products";

const text = (value: unknown) => (typeof value === "string" ? value : "");

export interface CategoryForm {
  uid: string | null;
  nameAr: string;
  nameEn: string;
  parentUid: string;
  sortOrder: string;
  isActive: boolean;
  kitchenStationUid: string;
}
export const EMPTY_CATEGORY: CategoryForm = { uid: null, nameAr: "", nameEn: "", parentUid: "", sortOrder: "0", isActive: true, kitchenStationUid: "" };

export const categoryFormOf = ({ row }: TreeCategory): CategoryForm => ({
  uid: text(row.uid),
  nameAr: text(row.name_ar),
  nameEn: text(row.name_en),
  parentUid: text(row.parent_uid),
  sortOrder: String(typeof row.sort_order === "number" ? row.sort_order : 0),
  isActive: row.is_active !== 0,
  kitchenStationUid: text(row.kitchen_station_uid),
});

// A category's names, place in the tree, order and kitchen station, in a dialog over the tree; it closes
// once saved and says a refusal where the person is looking.
export function CategoryEditor({ initial, categories, stations, busy, onSave, onClose }: {
  initial: CategoryForm;
  categories: readonly TreeCategory[];
  stations: readonly KitchenStation[];
  busy: boolean;
  onSave: (draft: CategoryDraft) => Promise<CatalogueMessage>;
  onClose: () => void;
}) {
  const { t, i18n } = useTranslation();
  const [form, setForm] = useState(initial);
  const [message, setMessage] = useState<CatalogueMessage | null>(null);
  const edit = (patch: Partial<CategoryForm>) => setForm({ ...form, ...patch });
  const submit = async () => {
    if (busy) return;
    const sortOrder = /^-?\d{1,6}$/.test(form.sortOrder.trim()) ? Number(form.sortOrder.trim()) : Number.NaN;
    const answer = await onSave({ ...form, sortOrder });
    if (answer.kind === "categorySaved") onClose();
    else setMessage(answer);
  };
  // A station since closed is still named as this category's, until another is chosen.
  const gone = form.kitchenStationUid !== "" && !stations.some((s) => s.uid === form.kitchenStationUid);
  return (
    <ModalDialog
      title={form.uid ? t("catalogue.categories.editTitle") : t("catalogue.categories.newTitle")}
      titleId="wn-category-title"
      onClose={onClose}
      onConfirm={() => void submit()}
    >
      <CatalogueNotice message={message} />
      <FormGrid>
        <TextField label={t("catalogue.fields.nameAr")} name="category-nameAr" dir="rtl" maxLength={200} autoFocus value={form.nameAr} onChange={(nameAr) => edit({ nameAr })} />
        <TextField label={t("catalogue.fields.nameEn")} name="category-nameEn" dir="ltr" maxLength={200} value={form.nameEn} onChange={(nameEn) => edit({ nameEn })} />
        <SelectField label={t("catalogue.categories.parent")} name="category-parent" value={form.parentUid} onChange={(parentUid) => edit({ parentUid })}>
          <option value="">{t("catalogue.categories.top")}</option>
          {categories
            .filter(({ row }) => text(row.uid) !== form.uid)
            .map(({ row, depth }) => (
              <option key={text(row.uid)} value={text(row.uid)}>
                {"— ".repeat(depth)}
                {nameIn(i18n.language, { nameAr: text(row.name_ar), nameEn: text(row.name_en) })}
              </option>
            ))}
        </SelectField>
        <NumberField label={t("catalogue.categories.order")} name="category-order" inputMode="numeric" value={form.sortOrder} onChange={(sortOrder) => edit({ sortOrder })} />
        <SelectField label={t("catalogue.categories.station")} name="category-station" value={form.kitchenStationUid} onChange={(kitchenStationUid) => edit({ kitchenStationUid })}>
          <option value="">{t("catalogue.categories.noStation")}</option>
          {gone ? <option value={form.kitchenStationUid}>{t("catalogue.categories.closedStation")}</option> : null}
          {stations.map((station) => (
            <option key={station.uid} value={station.uid}>
              {station.name}
            </option>
          ))}
        </SelectField>
        <Checkbox label={t("catalogue.fields.isActive")} name="category-active" checked={form.isActive} onChange={(isActive) => edit({ isActive })} />
      </FormGrid>
      <Actions>
        <Button type="submit" variant="primary" disabled={busy}>
          {t("catalogue.save")}
        </Button>
        <Button onClick={onClose}>{t("catalogue.back")}</Button>
      </Actions>
    </ModalDialog>
  );
}
