import { DataTable } from "@wendrilo/ui";
import { useState, useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { tableCountText } from "../../app/list-more-texts";
import { formatNumber } from "../../i18n/number-format";
import type { Row } from "../../local-db/statement-driver";
import type { PromotionsController } from "../../promotions/promotions-controller";
import { CouponEditor } from "./coupon-editor";
import { offerValueText } from "./offer-fields";
import { NewOfferBar, offerRowActions } from "./offer-list-parts";
import { PromotionsNotice } from "./promotions-message";

const text = (value: unknown) => (typeof value === "string" ? value : "");

// Coupon codes typed at payment: the code as the cart reads it, how often it may be used, and how
// often it was (read only: every till counts it from its invoices).
export function CouponsTab({ controller, mayManage }: { controller: PromotionsController; mayManage: boolean }) {
  const { t, i18n } = useTranslation();
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const [editing, setEditing] = useState<Row | "new" | null>(null);
  return (
    <>
      <PromotionsNotice message={editing === null ? state.message : null} />
      {mayManage ? <NewOfferBar action="new-coupon" label={t("promotions.coupons.newTitle")} onClick={() => setEditing("new")} /> : null}
      <div data-list="coupons">
        <DataTable<Row>
          label={t("tabs.coupons")}
          columns={[
            { key: "code", header: t("promotions.fields.code"), cell: (row) => <bdi dir="ltr">{text(row.code)}</bdi> },
            { key: "value", header: t("promotions.fields.value"), cell: (row) => <bdi dir="ltr">{offerValueText(row, i18n.language)}</bdi>, align: "end" },
            {
              key: "used",
              header: t("promotions.fields.used"),
              align: "end",
              cell: (row) => (
                <bdi dir="ltr">
                  {formatNumber(Number(row.used_count) || 0, i18n.language)}
                  {Number(row.max_uses) > 0 ? ` / ${formatNumber(Number(row.max_uses), i18n.language)}` : ""}
                </bdi>
              ),
            },
            { key: "active", header: t("promotions.fields.isActive"), cell: (row) => (row.is_active === 0 ? t("promotions.inactive") : t("promotions.active")) },
          ]}
          rows={state.coupons}
          rowKey={(row) => text(row.uid)}
          emptyText={t("promotions.coupons.none")}
          countText={tableCountText(t, i18n.language)}
          rowActions={mayManage ? offerRowActions(t, state.busy, setEditing, (uid) => void controller.deleteCoupon(uid)) : undefined}
        />
      </div>
      {mayManage && editing !== null ? (
        <CouponEditor
          key={editing === "new" ? "new" : text(editing.uid)}
          row={editing === "new" ? null : editing}
          busy={state.busy}
          onSave={controller.saveCoupon}
          onClose={() => setEditing(null)}
        />
      ) : null}
    </>
  );
}
