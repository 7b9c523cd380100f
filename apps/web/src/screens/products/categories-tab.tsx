import { useEffect, useState, useSyncExternalStore, type CSSProperties } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, DataTable, Toolbar } from "@wendrilo/ui";
import { tableCountText } from "../../app/list-more-texts";
import type { CatalogueController } from "../../catalogue/catalogue-controller";
import type { TreeCategory } from "../../catalogue/category-tree";
import type { StatementDriver } from "../../local-db/statement-driver";
import type { KitchenStation } from "../../receipts/kitchen-printing";
import { kitchenStations } from "../../restaurant/kitchen-stations";
import { NO_FIGURE } from "../../i18n/number-format";
import { NumberText } from "../../i18n/shown-text";
import { listMessage } from "./catalogue-message";
import { CatalogueNotice } from "./catalogue-notice";
import { CategoryEditor, EMPTY_CATEGORY, categoryFormOf, type CategoryForm } from "./category-editor";
import { nameIn } from "./chosen-products";

const text = (value: unknown) => (typeof value === "string" ? value : "");

// The category tree in its order; a category is added or edited in a dialog over it.
export function CategoriesTab({ controller, db, tenantId, mayManage }: { controller: CatalogueController; db: StatementDriver; tenantId: string; mayManage: boolean }) {
  const { t, i18n } = useTranslation();
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const [editing, setEditing] = useState<CategoryForm | null>(null);
  const [stations, setStations] = useState<KitchenStation[]>([]);
  useEffect(() => {
    let live = true;
    kitchenStations(db, tenantId).then((found) => live && setStations(found), () => undefined);
    return () => {
      live = false;
    };
  }, [db, tenantId]);
  const stationName = (uid: string) => (uid === "" ? "" : (stations.find((s) => s.uid === uid)?.name ?? NO_FIGURE));
  return (
    <>
      {editing === null ? <CatalogueNotice message={listMessage(state.message)} /> : null}
      {mayManage ? (
        <Toolbar>
          <Actions>
            <Button variant="primary" data-action="new-category" onClick={() => setEditing(EMPTY_CATEGORY)}>
              {t("catalogue.categories.newTitle")}
            </Button>
          </Actions>
        </Toolbar>
      ) : null}
      <div data-list="categories">
        <DataTable<TreeCategory>
          label={t("tabs.categories")}
          rows={state.categories}
          rowKey={({ row }) => text(row.uid)}
          rowData={({ row }) => ({ "data-category": text(row.uid) })}
          emptyText={t("catalogue.categories.none")}
          countText={tableCountText(t, i18n.language)}
          columns={[
            {
              key: "name",
              header: t("catalogue.categories.name"),
              cell: ({ row, depth }) => (
                <bdi className="wn-tree-name" style={{ "--wn-depth": depth } as CSSProperties}>
                  {nameIn(i18n.language, { nameAr: text(row.name_ar), nameEn: text(row.name_en) })}
                </bdi>
              ),
            },
            { key: "order", header: t("catalogue.categories.order"), align: "end", cell: ({ row }) => <NumberText value={typeof row.sort_order === "number" ? row.sort_order : 0} /> },
            { key: "station", header: t("catalogue.categories.station"), cell: ({ row }) => <bdi>{stationName(text(row.kitchen_station_uid))}</bdi> },
            { key: "active", header: t("catalogue.fields.isActive"), cell: ({ row }) => (row.is_active === 0 ? t("catalogue.inactive") : t("catalogue.active")) },
          ]}
          rowActions={
            mayManage
              ? {
                  header: t("catalogue.categories.edit"),
                  cell: (category) => (
                    <Button variant="quiet" onClick={() => setEditing(categoryFormOf(category))}>
                      {t("catalogue.categories.edit")}
                    </Button>
                  ),
                }
              : undefined
          }
        />
      </div>
      {mayManage && editing !== null ? (
        <CategoryEditor
          key={editing.uid ?? "new"}
          initial={editing}
          categories={state.categories}
          stations={stations}
          busy={state.busy}
          onSave={controller.saveCategory}
          onClose={() => setEditing(null)}
        />
      ) : null}
    </>
  );
}
