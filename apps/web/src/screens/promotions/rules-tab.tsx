import { useEffect, useState, useSyncExternalStore, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import type { StatementDriver } from "../../local-db/statement-driver";
import type { RuleScope } from "../../promotions/promotion-writes";
import type { PromotionsController } from "../../promotions/promotions-controller";
import { promotionTargets, type Target } from "../../promotions/targets";
import { formOfRow, offerValueText } from "./coupons-tab";
import { EMPTY_TERMS, termsOf, type TermsForm } from "./offer-fields";
import { PromotionsNotice } from "./promotions-message";
import { TermsFields } from "./terms-fields";

const text = (value: unknown) => (typeof value === "string" ? value : "");
type RuleForm = TermsForm & { uid: string | null; nameAr: string; nameEn: string; appliesTo: RuleScope; targetUid: string };
const EMPTY: RuleForm = { ...EMPTY_TERMS, uid: null, nameAr: "", nameEn: "", appliesTo: "all", targetUid: "" };

// Discount rules that apply themselves: to the whole cart, a category or one product.
export function RulesTab({ controller, db, tenantId, mayManage }: { controller: PromotionsController; db: StatementDriver; tenantId: string; mayManage: boolean }) {
  const { t, i18n } = useTranslation();
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const [form, setForm] = useState<RuleForm>(EMPTY);
  const [bad, setBad] = useState(false);
  const [targets, setTargets] = useState<{ category: Target[]; product: Target[] }>({ category: [], product: [] });
  useEffect(() => {
    let live = true;
    promotionTargets(db, tenantId).then((found) => live && setTargets(found), () => undefined);
    return () => {
      live = false;
    };
  }, [db, tenantId]);
  const targetName = (row: Record<string, unknown>) =>
    row.applies_to === "all" ? t("promotions.scopes.all") : (targets[row.applies_to === "product" ? "product" : "category"].find((x) => x.uid === row.target_uid)?.name ?? text(row.target_uid));
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const terms = termsOf(form);
    setBad(terms === null);
    if (terms === null) return;
    const message = await controller.saveRule({ ...terms, uid: form.uid, nameAr: form.nameAr, nameEn: form.nameEn, appliesTo: form.appliesTo, targetUid: form.targetUid });
    if (message.kind === "saved") setForm(EMPTY);
  };
  return (
    <>
      <PromotionsNotice message={state.message} />
      <table className="wn-table" data-list="rules">
        <thead>
          <tr>
            <th scope="col">{t("promotions.fields.name")}</th>
            <th scope="col">{t("promotions.fields.value")}</th>
            <th scope="col">{t("promotions.fields.scope")}</th>
            <th scope="col">{t("promotions.fields.isActive")}</th>
            <th scope="col" />
          </tr>
        </thead>
        <tbody>
          {state.rules.map((row) => (
            <tr key={text(row.uid)}>
              <td><bdi>{text(row.name_ar)}</bdi></td>
              <td><bdi dir="ltr">{offerValueText(row, i18n.language)}</bdi></td>
              <td><bdi>{targetName(row)}</bdi></td>
              <td>{row.is_active === 0 ? t("promotions.inactive") : t("promotions.active")}</td>
              <td>
                {mayManage ? (
                  <>
                    <button
                      type="button"
                      className="wn-link"
                      onClick={() =>
                        setForm({
                          ...formOfRow(row),
                          uid: text(row.uid),
                          nameAr: text(row.name_ar),
                          nameEn: text(row.name_en),
                          appliesTo: row.applies_to === "product" || row.applies_to === "category" ? row.applies_to : "all",
                          targetUid: text(row.target_uid),
                        })
                      }
                    >
                      {t("promotions.edit")}
                    </button>
                    <button type="button" className="wn-link" disabled={state.busy} onClick={() => void controller.deleteRule(text(row.uid))}>
                      {t("promotions.delete")}
                    </button>
                  </>
                ) : null}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      {mayManage ? (
        <form className="wn-form" aria-labelledby="wn-rule-title" onSubmit={submit}>
          <h2 id="wn-rule-title">{form.uid ? t("promotions.rules.editTitle") : t("promotions.rules.newTitle")}</h2>
          {bad ? <p role="alert" className="wn-error">{t("promotions.refused.INVALID")}</p> : null}
          <label className="wn-field">
            {t("promotions.fields.nameAr")}
            <input name="rule-nameAr" maxLength={200} value={form.nameAr} onChange={(e) => setForm({ ...form, nameAr: e.target.value })} />
          </label>
          <label className="wn-field">
            {t("promotions.fields.nameEn")}
            <input name="rule-nameEn" maxLength={200} value={form.nameEn} onChange={(e) => setForm({ ...form, nameEn: e.target.value })} />
          </label>
          <label className="wn-field">
            {t("promotions.fields.scope")}
            <select name="rule-scope" value={form.appliesTo} onChange={(e) => setForm({ ...form, appliesTo: e.target.value as RuleScope, targetUid: "" })}>
              {(["all", "category", "product"] as const).map((scope) => (
                <option key={scope} value={scope}>{t(`promotions.scopes.${scope}`)}</option>
              ))}
            </select>
          </label>
          {form.appliesTo !== "all" ? (
            <label className="wn-field">
              {t("promotions.fields.target")}
              <select name="rule-target" value={form.targetUid} onChange={(e) => setForm({ ...form, targetUid: e.target.value })}>
                <option value="">—</option>
                {targets[form.appliesTo].map((target) => (
                  <option key={target.uid} value={target.uid}>{target.name}</option>
                ))}
              </select>
            </label>
          ) : null}
          <TermsFields form={form} onChange={(patch) => setForm({ ...form, ...patch })} />
          <button type="submit" className="wn-button wn-primary" disabled={state.busy}>{t("promotions.save")}</button>
        </form>
      ) : null}
    </>
  );
}
