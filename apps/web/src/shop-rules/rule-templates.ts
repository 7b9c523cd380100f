// The rules a shop makes from templates: what each watches and its threshold, read back from the shop database.
import type { Row } from "../local-db/statement-driver";

export type WatchedKind = "drawer_opened_no_sale" | "cart_line_removed" | "price_override_refused";
const WATCHED: readonly WatchedKind[] = ["drawer_opened_no_sale", "cart_line_removed", "price_override_refused"];

export type RuleTemplate =
  | { readonly trigger: "stock_below"; readonly subjectType: "product" | "category"; readonly subjectUid: string; readonly threshold: number }
  | { readonly trigger: "day_sales_below"; readonly subjectType: "shop"; readonly threshold: number }
  | { readonly trigger: "staff_events_above"; readonly subjectType: "staff"; readonly kind: WatchedKind; readonly threshold: number }
  | { readonly trigger: "discount_above"; readonly subjectType: "invoice"; readonly percent: number };

export interface ShopRule {
  readonly uid: string;
  readonly template: RuleTemplate;
  readonly cooldownHours: number;
}

const finiteAtLeast = (value: unknown, min: number): value is number => typeof value === "number" && Number.isFinite(value) && value >= min;

function parsedParams(text: unknown): Record<string, unknown> | null {
  if (typeof text !== "string" || text.length > 2000) return null;
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

/** A stored rule, or null when its trigger, subject or numbers cannot be read: such a rule is not checked. */
export function readRule(row: Row): ShopRule | null {
  const params = parsedParams(row.params);
  const uid = row.uid;
  const cooldown = row.cooldown_hours;
  if (!params || typeof uid !== "string" || !finiteAtLeast(cooldown, 0)) return null;
  const template = ((): RuleTemplate | null => {
    switch (row.trigger) {
      case "stock_below":
        return (row.subject_type === "product" || row.subject_type === "category") && typeof row.subject_uid === "string" && finiteAtLeast(params.threshold, 0)
          ? { trigger: "stock_below", subjectType: row.subject_type, subjectUid: row.subject_uid, threshold: params.threshold }
          : null;
      case "day_sales_below":
        return Number.isSafeInteger(params.threshold) && finiteAtLeast(params.threshold, 0)
          ? { trigger: "day_sales_below", subjectType: "shop", threshold: params.threshold }
          : null;
      case "staff_events_above":
        return WATCHED.includes(params.kind as WatchedKind) && Number.isSafeInteger(params.threshold) && finiteAtLeast(params.threshold, 0)
          ? { trigger: "staff_events_above", subjectType: "staff", kind: params.kind as WatchedKind, threshold: params.threshold }
          : null;
      case "discount_above":
        return finiteAtLeast(params.percent, 0) && params.percent <= 100 ? { trigger: "discount_above", subjectType: "invoice", percent: params.percent } : null;
      default:
        return null;
    }
  })();
  return template && { uid, template, cooldownHours: cooldown };
}

export const WATCHED_KINDS = WATCHED;

/** The columns that store a template; readRule reads them back to the same template. */
export function templateColumns(template: RuleTemplate): { trigger: string; subject_type: string; subject_uid: string | null; params: string } {
  switch (template.trigger) {
    case "stock_below":
      return { trigger: template.trigger, subject_type: template.subjectType, subject_uid: template.subjectUid, params: JSON.stringify({ threshold: template.threshold }) };
    case "day_sales_below":
      return { trigger: template.trigger, subject_type: "shop", subject_uid: null, params: JSON.stringify({ threshold: template.threshold }) };
    case "staff_events_above":
      return { trigger: template.trigger, subject_type: "staff", subject_uid: null, params: JSON.stringify({ kind: template.kind, threshold: template.threshold }) };
    case "discount_above":
      return { trigger: template.trigger, subject_type: "invoice", subject_uid: null, params: JSON.stringify({ percent: template.percent }) };
  }
}
