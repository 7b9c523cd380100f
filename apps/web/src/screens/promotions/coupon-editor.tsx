import { NumberField, TextField } from "@wendrilo/ui";
import { useTranslation } from "react-i18next";
import type { CouponDraft } from "../../promotions/promotion-writes";
import type { PromotionsMessage } from "../../promotions/promotions-controller";
import type { Row } from "../../local-db/statement-driver";
import { EMPTY_TERMS, formOfRow, termsOf, type TermsForm } from "./offer-fields";
import { OfferDialog } from "./offer-dialog";

type CouponForm = TermsForm & { code: string; maxUses: string };
const text = (value: unknown) => (typeof value === "string" ? value : "");

const formOf = (row: Row | null): CouponForm =>
  row === null ? { ...EMPTY_TERMS, code: "", maxUses: "0" } : { ...formOfRow(row), code: text(row.code), maxUses: String(Number(row.max_uses) || 0) };

function draftOf(uid: string | null, form: CouponForm): CouponDraft | null {
  const terms = termsOf(form);
  const maxUses = /^\d{1,9}$/.test(form.maxUses.trim()) ? Number(form.maxUses.trim()) : null;
  return terms === null || maxUses === null ? null : { ...terms, uid, code: form.code, maxUses };
}

// A coupon's code as the cart reads it, how often it may be used, and its terms.
export function CouponEditor({ row, busy, onSave, onClose }: {
  row: Row | null;
  busy: boolean;
  onSave: (draft: CouponDraft) => Promise<PromotionsMessage>;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const uid = row === null ? null : text(row.uid);
  return (
    <OfferDialog
      title={t(row === null ? "promotions.coupons.newTitle" : "promotions.coupons.editTitle")}
      titleId="wn-coupon-title"
      initial={formOf(row)}
      busy={busy}
      draftOf={(form) => draftOf(uid, form)}
      onSave={onSave}
      onClose={onClose}
      fields={(form, change) => (
        <>
          <TextField label={t("promotions.fields.code")} name="coupon-code" dir="ltr" maxLength={200} autoFocus value={form.code} onChange={(code) => change({ code })} />
          <NumberField label={t("promotions.fields.maxUses")} name="coupon-max-uses" inputMode="numeric" value={form.maxUses} onChange={(maxUses) => change({ maxUses })} />
        </>
      )}
    />
  );
}
