import { useEffect, useState, useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { tableCountText } from "../../app/list-more-texts";
import { DataTable } from "@wendrilo/ui";
import { NO_FIGURE } from "../../i18n/number-format";
import type { Row, StatementDriver } from "../../local-db/statement-driver";
import type { PromotionsController } from "../../promotions/promotions-controller";
import { promotionTargets, type Target } from "../../promotions/targets";
import { offerValueText } from "./offer-fields";
import { NewOfferBar, offerRowActions } from "./offer-list-parts";
import { PromotionsNotice } from "./promotions-message";
import { RuleEditor } from "./rule-editor";

const text = (value: unknown) => (typeof value === "string" ? value : "");

// Discount rules that apply themselves: to the whole cart, a category or one product.
export function RulesTab({ controller, db, tenantId, mayManage }: { controller: PromotionsController; db: StatementDriver; tenantId: string; mayManage: boolean }) {
  const { t, i18n } = useTranslation();
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const [editing, setEditing] = useState<Row | "new" | null>(null);
  const [targets, setTargets] = useState<{ category: Target[]; product: Target[] }>({ category: [], product: [] });
  useEffect(() => {
    let live = true;
    promotionTargets(db, tenantId).then((found) => live && setTargets(found), () => undefined);
    return () => {
      live = false;
    };
  }, [db, tenantId]);
  // A rule's category or product by its name; one since deleted has none to show.
  const targetName = (row: Row) =>
    row.applies_to === "all"
      ? t("promotions.scopes.all")
      : (targets[row.applies_to === "product" ? "product" : "category"].find((x) => x.uid === row.target_uid)?.name ?? NO_FIGURE);
  const nameOf = (row: Row) => (i18n.language === "ar" ? "" : text(row.name_en)) || text(row.name_ar);
  return (
    <>
      <PromotionsNotice message={editing === null ? state.message : null} />
      {mayManage ? <NewOfferBar action="new-rule" label={t("promotions.rules.newTitle")} onClick={() => setEditing("new")} /> : null}
      <div data-list="rules">
        <DataTable<Row>
          label={t("tabs.rules")}
          rows={state.rules}
          rowKey={(row) => text(row.uid)}
          emptyText={t("promotions.rules.none")}
          countText={tableCountText(t, i18n.language)}
          columns={[
            { key: "name", header: t("promotions.fields.name"), cell: (row) => <bdi>{nameOf(row)}</bdi> },
            { key: "value", header: t("promotions.fields.value"), align: "end", cell: (row) => <bdi dir="ltr">{offerValueText(row, i18n.language)}</bdi> },
            { key: "scope", header: t("promotions.fields.scope"), cell: (row) => <bdi>{targetName(row)}</bdi> },
            { key: "active", header: t("promotions.fields.isActive"), cell: (row) => (row.is_active === 0 ? t("promotions.inactive") : t("promotions.active")) },
          ]}
          rowActions={mayManage ? offerRowActions(t, state.busy, setEditing, (uid) => void controller.deleteRule(uid)) : undefined}
        />
      </div>
      {mayManage && editing !== null ? (
        <RuleEditor
          key={editing === "new" ? "new" : text(editing.uid)}
          row={editing === "new" ? null : editing}
          busy={state.busy}
          targets={targets}
          onSave={controller.saveRule}
          onClose={() => setEditing(null)}
        />
      ) : null}
    </>
  );
}
