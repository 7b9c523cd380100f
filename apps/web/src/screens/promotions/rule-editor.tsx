import { SelectField, TextField } from "@wendrilo/ui";
import { useTranslation } from "react-i18next";
import type { Row } from "../../local-db/statement-driver";
import type { RuleDraft, RuleScope } from "../../promotions/promotion-writes";
import type { PromotionsMessage } from "../../promotions/promotions-controller";
import type { Target } from "../../promotions/targets";
import { EMPTY_TERMS, formOfRow, termsOf, type TermsForm } from "./offer-fields";
import { OfferDialog } from "./offer-dialog";

type RuleForm = TermsForm & { nameAr: string; nameEn: string; appliesTo: RuleScope; targetUid: string };
const text = (value: unknown) => (typeof value === "string" ? value : "");
const SCOPES = ["all", "category", "product"] as const;

const formOf = (row: Row | null): RuleForm =>
  row === null
    ? { ...EMPTY_TERMS, nameAr: "", nameEn: "", appliesTo: "all", targetUid: "" }
    : {
        ...formOfRow(row),
        nameAr: text(row.name_ar),
        nameEn: text(row.name_en),
        appliesTo: row.applies_to === "product" || row.applies_to === "category" ? row.applies_to : "all",
        targetUid: text(row.target_uid),
      };

// A discount rule that applies itself: its names, what it applies to, and its terms.
export function RuleEditor({ row, busy, targets, onSave, onClose }: {
  row: Row | null;
  busy: boolean;
  targets: { category: readonly Target[]; product: readonly Target[] };
  onSave: (draft: RuleDraft) => Promise<PromotionsMessage>;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const uid = row === null ? null : text(row.uid);
  return (
    <OfferDialog
      title={t(row === null ? "promotions.rules.newTitle" : "promotions.rules.editTitle")}
      titleId="wn-rule-title"
      initial={formOf(row)}
      busy={busy}
      draftOf={(form) => {
        const terms = termsOf(form);
        return terms === null ? null : { ...terms, uid, nameAr: form.nameAr, nameEn: form.nameEn, appliesTo: form.appliesTo, targetUid: form.targetUid };
      }}
      onSave={onSave}
      onClose={onClose}
      fields={(form, change) => (
        <>
          <TextField label={t("promotions.fields.nameAr")} name="rule-nameAr" dir="rtl" maxLength={200} autoFocus value={form.nameAr} onChange={(nameAr) => change({ nameAr })} />
          <TextField label={t("promotions.fields.nameEn")} name="rule-nameEn" dir="ltr" maxLength={200} value={form.nameEn} onChange={(nameEn) => change({ nameEn })} />
          <SelectField label={t("promotions.fields.scope")} name="rule-scope" value={form.appliesTo} onChange={(scope) => change({ appliesTo: scope as RuleScope, targetUid: "" })}>
            {SCOPES.map((scope) => (
              <option key={scope} value={scope}>
                {t(`promotions.scopes.${scope}`)}
              </option>
            ))}
          </SelectField>
          {form.appliesTo !== "all" ? (
            <SelectField label={t("promotions.fields.target")} name="rule-target" value={form.targetUid} onChange={(targetUid) => change({ targetUid })}>
              <option value="">—</option>
              {targets[form.appliesTo].map((target) => (
                <option key={target.uid} value={target.uid}>
                  {target.name}
                </option>
              ))}
            </SelectField>
          ) : null}
        </>
      )}
    />
  );
}
