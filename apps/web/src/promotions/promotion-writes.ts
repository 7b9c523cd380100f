// Offers and coupons as staff keep them: each save or delete is one transaction with its event.
// A coupon's code is kept as the cart reads it, and no two live coupons of the shop share one.
import { selectColumns } from "../local-db/repository/sql";
import { softDeleteRow, upsertRow, type StoreWriteContext } from "../local-db/repository/store-writes";
import type { Row, SqlValue, StatementDriver } from "../local-db/statement-driver";
import { normalizeCouponCode } from "../sales/coupon";
import { boundDay, readableBound, type Edge } from "../sales/schedule";

export type OfferType = "percentage" | "fixed";
export type RuleScope = "all" | "category" | "product";

interface OfferTerms {
  readonly uid?: string | null;
  readonly type: OfferType;
  /** Basis points for a percentage, minor units for a fixed amount. */
  readonly value: number;
  readonly minPurchase: number;
  /** A calendar day YYYY-MM-DD of the shop (the whole day), an ISO-8601 moment, or null for open-ended. */
  readonly startsAt: string | null;
  readonly endsAt: string | null;
  readonly isActive: boolean;
}

export interface RuleDraft extends OfferTerms {
  readonly nameAr: string;
  readonly nameEn: string | null;
  readonly appliesTo: RuleScope;
  readonly targetUid: string | null;
}

export interface CouponDraft extends OfferTerms {
  readonly code: string;
  /** 0 for unlimited. */
  readonly maxUses: number;
}

export type PromotionRefusal = "INVALID" | "NAME_REQUIRED" | "CODE_REQUIRED" | "CODE_TAKEN" | "TARGET_REQUIRED" | "NOT_FOUND";
export type PromotionResult = { readonly ok: true; readonly uid: string } | { readonly ok: false; readonly refusal: PromotionRefusal };

const MAX_BASIS_POINTS = 10_000;
const MAX_TEXT = 200;
const whole = (value: unknown): value is number => Number.isSafeInteger(value) && (value as number) >= 0;
const bound = (value: string | null, edge: Edge) => value === null || (typeof value === "string" && readableBound(value, edge));

/** The shared terms as columns, or null when one of them cannot be stored. */
function termValues(terms: OfferTerms): Record<string, SqlValue> | null {
  if (terms.type !== "percentage" && terms.type !== "fixed") return null;
  if (!whole(terms.value) || terms.value === 0 || (terms.type === "percentage" && terms.value > MAX_BASIS_POINTS)) return null;
  if (!whole(terms.minPurchase) || !bound(terms.startsAt, "start") || !bound(terms.endsAt, "end")) return null;
  if (terms.startsAt && terms.endsAt && boundDay(terms.startsAt, "start") > boundDay(terms.endsAt, "end")) return null;
  return {
    type: terms.type,
    value: terms.value,
    min_purchase: terms.minPurchase,
    starts_at: terms.startsAt,
    ends_at: terms.endsAt,
    is_active: terms.isActive ? 1 : 0,
  };
}

const result = (saved: { uid: string } | null | "guarded", guarded: PromotionRefusal): PromotionResult =>
  saved === null ? { ok: false, refusal: "NOT_FOUND" } : saved === "guarded" ? { ok: false, refusal: guarded } : { ok: true, uid: saved.uid };

export async function saveRule(driver: StatementDriver, context: StoreWriteContext, draft: RuleDraft): Promise<PromotionResult> {
  const terms = termValues(draft);
  if (terms === null || !["all", "category", "product"].includes(draft.appliesTo)) return { ok: false, refusal: "INVALID" };
  const nameAr = typeof draft.nameAr === "string" ? draft.nameAr.trim() : "";
  const nameEn = typeof draft.nameEn === "string" ? draft.nameEn.trim() : "";
  if (nameAr === "") return { ok: false, refusal: "NAME_REQUIRED" };
  if (nameAr.length > MAX_TEXT || nameEn.length > MAX_TEXT) return { ok: false, refusal: "INVALID" };
  const targetUid = draft.appliesTo === "all" ? null : draft.targetUid || null;
  if (draft.appliesTo !== "all" && targetUid === null) return { ok: false, refusal: "TARGET_REQUIRED" };
  const values = { ...terms, name_ar: nameAr, name_en: nameEn || null, applies_to: draft.appliesTo, target_uid: targetUid };
  return result(await upsertRow(driver, context, "discounts", draft.uid, values), "INVALID");
}

export async function saveCoupon(driver: StatementDriver, context: StoreWriteContext, draft: CouponDraft): Promise<PromotionResult> {
  const terms = termValues(draft);
  if (terms === null || !whole(draft.maxUses) || typeof draft.code !== "string") return { ok: false, refusal: "INVALID" };
  const code = normalizeCouponCode(draft.code);
  if (code === "") return { ok: false, refusal: "CODE_REQUIRED" };
  if (code.length > MAX_TEXT) return { ok: false, refusal: "INVALID" };
  // Codes stored by other tools may be written loosely: they are compared as the cart compares them.
  const codeIsFree = async (tx: StatementDriver, uid: string) => {
    const others = await tx.all<{ code: unknown }>(
      `SELECT "code" FROM "coupons" WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "uid" <> ?`,
      [context.tenantId, uid],
    );
    return !others.some((row) => typeof row.code === "string" && normalizeCouponCode(row.code) === code);
  };
  const values = { ...terms, code, max_uses: draft.maxUses };
  return result(await upsertRow(driver, context, "coupons", draft.uid, values, codeIsFree), "CODE_TAKEN");
}

export const deleteRule = (driver: StatementDriver, context: StoreWriteContext, uid: string) => softDeleteRow(driver, context, "discounts", uid);
export const deleteCoupon = (driver: StatementDriver, context: StoreWriteContext, uid: string) => softDeleteRow(driver, context, "coupons", uid);

/** The shop's live rules or coupons, newest first. */
export function listOffers(driver: StatementDriver, tenantId: string, table: "discounts" | "coupons"): Promise<Row[]> {
  return driver.all(
    `SELECT ${selectColumns(table)} FROM "${table}" WHERE "tenant_id" = ? AND "deleted_at" IS NULL ORDER BY "created_at" DESC, "uid" DESC`,
    [tenantId],
  );
}
