// The sentence a rule is stored with, in the language of the staff member who made it, so that every till and
// the cloud show the rule as it was meant.
import type { RuleTemplate } from "./rule-templates";

export type Translate = (key: string, values?: Record<string, unknown>) => string;

/** The rule in words; amounts of the day's sales are written by the caller's amount format. */
export function ruleSentence(template: RuleTemplate, subjectLabel: string, t: Translate, amount: (minor: number) => string): string {
  switch (template.trigger) {
    case "stock_below":
      return t(`rules.sentence.stock_below_${template.subjectType}`, { subject: subjectLabel, threshold: template.threshold });
    case "day_sales_below":
      return t("rules.sentence.day_sales_below", { amount: amount(template.threshold) });
    case "staff_events_above":
      return t("rules.sentence.staff_events_above", { kind: t(`reports.guardKinds.${template.kind}`), threshold: template.threshold });
    case "discount_above":
      return t("rules.sentence.discount_above", { percent: template.percent });
  }
}
