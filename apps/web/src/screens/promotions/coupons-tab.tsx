import { Button, DataTable } from "@wendrilo/ui";
import { useState, useSyncExternalStore, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { formatNumber } from "../../i18n/number-format";
import type { PromotionsController } from "../../promotions/promotions-controller";
import { boundDay } from "../../sales/schedule";
import { EMPTY_TERMS, termsOf, type TermsForm } from "./offer-fields";
import { PromotionsNotice } from "./promotions-message";
import { TermsFields } from "./terms-fields";

const text = (value: unknown) => (typeof value === "string" ? value : "");

// Coupon codes typed at payment: the code as the cart reads it, how often it may be used, and how
// often it was (read only: every till counts it from its invoices).
export function CouponsTab({ controller, mayManage }: { controller: PromotionsController; mayManage: boolean }) {
  const { t, i18n } = useTranslation();
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const [form, setForm] = useState<TermsForm & { uid: string | null; code: string; maxUses: string }>({ ...EMPTY_TERMS, uid: null, code: "", maxUses: "0" });
  const [bad, setBad] = useState(false);
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const terms = termsOf(form);
    const maxUses = /^\d{1,9}$/.test(form.maxUses.trim()) ? Number(form.maxUses.trim()) : null;
    setBad(terms === null || maxUses === null);
    if (terms === null || maxUses === null) return;
    const message = await controller.saveCoupon({ ...terms, uid: form.uid, code: form.code, maxUses });
    if (message.kind === "saved") setForm({ ...EMPTY_TERMS, uid: null, code: "", maxUses: "0" });
  };
  return (
    <>
      <PromotionsNotice message={state.message} />
      <div data-list="coupons">
        <DataTable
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
          rowActions={
            mayManage
              ? {
                  header: t("promotions.edit"),
                  cell: (row) => (
                    <>
                      <Button variant="quiet" onClick={() => setForm({ ...formOfRow(row), uid: text(row.uid), code: text(row.code), maxUses: String(Number(row.max_uses) || 0) })}>
                        {t("promotions.edit")}
                      </Button>
                      <Button variant="quiet" disabled={state.busy} onClick={() => void controller.deleteCoupon(text(row.uid))}>
                        {t("promotions.delete")}
                      </Button>
                    </>
                  ),
                }
              : undefined
          }
        />
      </div>
      {mayManage ? (
        <form className="wn-form" aria-labelledby="wn-coupon-title" onSubmit={submit}>
          <h2 id="wn-coupon-title">{form.uid ? t("promotions.coupons.editTitle") : t("promotions.coupons.newTitle")}</h2>
          {bad ? <p role="alert" className="wn-error">{t("promotions.refused.INVALID")}</p> : null}
          <label className="wn-field">
            {t("promotions.fields.code")}
            <input name="coupon-code" dir="ltr" maxLength={200} value={form.code} onChange={(e) => setForm({ ...form, code: e.target.value })} />
          </label>
          <TermsFields form={form} onChange={(patch) => setForm({ ...form, ...patch })} />
          <label className="wn-field">
            {t("promotions.fields.maxUses")}
            <input name="coupon-max-uses" dir="ltr" inputMode="numeric" value={form.maxUses} onChange={(e) => setForm({ ...form, maxUses: e.target.value })} />
          </label>
          <button type="submit" className="wn-button wn-primary" disabled={state.busy}>{t("promotions.save")}</button>
        </form>
      ) : null}
    </>
  );
}

/** "10%" for a percentage in basis points, the amount for a fixed one. */
export function offerValueText(row: Record<string, unknown>, language: string): string {
  const value = Number(row.value);
  if (!Number.isSafeInteger(value)) return "—";
  return row.type === "fixed" ? formatNumber(value / 100, language, { minimumFractionDigits: 2 }) : `${formatNumber(value / 100, language)}%`;
}

/** The shared terms of a stored offer as the form shows them. */
export function formOfRow(row: Record<string, unknown>): TermsForm {
  const value = Number(row.value);
  const min = Number(row.min_purchase);
  return {
    type: row.type === "fixed" ? "fixed" : "percentage",
    value: Number.isSafeInteger(value) ? (row.type === "fixed" ? (value / 100).toFixed(2) : String(value / 100)) : "",
    minPurchase: Number.isSafeInteger(min) ? (min / 100).toFixed(2) : "0",
    startsOn: boundDay(text(row.starts_at) || null, "start"),
    endsOn: boundDay(text(row.ends_at) || null, "end"),
    isActive: row.is_active !== 0,
  };
}
