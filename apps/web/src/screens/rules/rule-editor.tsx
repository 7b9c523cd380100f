// The form that makes or changes a rule from one of its templates; a typed sentence can fill it when online.
import { Actions, Button, FormGrid, Notice, SelectField, TextField } from "@wendrilo/ui";
import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { WATCHED_KINDS, type RuleTemplate, type WatchedKind } from "../../shop-rules/rule-templates";
import type { ListedRule, RuleDraft, RulesController } from "../../shop-rules/rules-controller";
import { typedMinor, typedQty } from "../purchases/typed-number";

type Choice = "stock_product" | "stock_category" | "day_sales_below" | "staff_events_above" | "discount_above";
const CHOICES: readonly Choice[] = ["stock_product", "stock_category", "day_sales_below", "staff_events_above", "discount_above"];

export interface RuleForm {
  readonly choice: Choice;
  readonly product: string;
  readonly categoryUid: string;
  readonly kind: WatchedKind;
  /** The threshold, or the percent, as typed. */
  readonly number: string;
  readonly cooldown: string;
}

export const EMPTY_FORM: RuleForm = { choice: "stock_product", product: "", categoryUid: "", kind: "drawer_opened_no_sale", number: "", cooldown: "24" };

const typedWhole = (text: string) => (/^\s*\d{1,9}\s*$/.test(text) ? Number(text) : null);
const minorText = (minor: number) => (minor / 100).toFixed(2);

/** The form a listed rule fills; a stock rule's product is found again by its name. */
export function formOfRule(rule: ListedRule & { template: RuleTemplate }): RuleForm {
  const base = { ...EMPTY_FORM, cooldown: String(rule.cooldownHours) };
  const t = rule.template;
  switch (t.trigger) {
    case "stock_below":
      return t.subjectType === "product"
        ? { ...base, choice: "stock_product", product: rule.subjectLabel, number: String(t.threshold) }
        : { ...base, choice: "stock_category", categoryUid: t.subjectUid, number: String(t.threshold) };
    case "day_sales_below":
      return { ...base, choice: "day_sales_below", number: minorText(t.threshold) };
    case "staff_events_above":
      return { ...base, choice: "staff_events_above", kind: t.kind, number: String(t.threshold) };
    case "discount_above":
      return { ...base, choice: "discount_above", number: String(t.percent) };
  }
}

export function formOfDraft(draft: RuleDraft): RuleForm {
  if (draft.trigger === "stock_below" && draft.subjectType === "product") {
    return { ...EMPTY_FORM, choice: "stock_product", product: draft.product, number: draft.threshold === null ? "" : String(draft.threshold) };
  }
  return EMPTY_FORM;
}

function draftOf(form: RuleForm): RuleDraft {
  switch (form.choice) {
    case "stock_product":
      return { trigger: "stock_below", subjectType: "product", product: form.product, threshold: typedQty(form.number) };
    case "stock_category":
      return { trigger: "stock_below", subjectType: "category", categoryUid: form.categoryUid, threshold: typedQty(form.number) };
    case "day_sales_below":
      return { trigger: "day_sales_below", threshold: typedMinor(form.number) };
    case "staff_events_above":
      return { trigger: "staff_events_above", kind: form.kind, threshold: typedWhole(form.number) };
    case "discount_above":
      return { trigger: "discount_above", percent: typedQty(form.number) };
  }
}

interface RuleEditorProps {
  controller: RulesController;
  categories: readonly { uid: string; nameAr: string; nameEn: string }[];
  busy: boolean;
  /** The rule being changed, or null for a new one. */
  editing: string | null;
  form: RuleForm;
  onForm: (form: RuleForm) => void;
  onDone: () => void;
}

export function RuleEditor({ controller, categories, busy, editing, form, onForm, onDone }: RuleEditorProps) {
  const { t, i18n } = useTranslation();
  const [sentence, setSentence] = useState("");
  const [reading, setReading] = useState<string | null>(null);
  const set = (patch: Partial<RuleForm>) => onForm({ ...form, ...patch });
  const save = async (event: FormEvent) => {
    event.preventDefault();
    const answer = await controller.save(draftOf(form), typedWhole(form.cooldown), editing);
    if (answer.kind === "saved") onDone();
  };
  const read = async (event: FormEvent) => {
    event.preventDefault();
    setReading(null);
    const parsed = await controller.parse(sentence);
    if (parsed.kind === "draft") onForm(formOfDraft(parsed.draft));
    else setReading(parsed.kind === "offline" ? t("rules.sentenceOffline") : i18n.language === "ar" ? parsed.textAr : parsed.textEn);
  };
  const numberLabel = form.choice === "discount_above" ? t("rules.percent") : form.choice === "day_sales_below" ? t("rules.amount") : t("rules.threshold");

  return (
    <>
      <form aria-label={t("rules.typedRule")} onSubmit={read}>
        <FormGrid>
          <TextField
            label={t("rules.typedRule")}
            className="wn-wide"
            name="rule-sentence"
            value={sentence}
            maxLength={500}
            placeholder={t("rules.typedExample")}
            onChange={setSentence}
          />
        </FormGrid>
        <Actions>
          <Button type="submit" disabled={sentence.trim() === ""}>
            {t("rules.readSentence")}
          </Button>
        </Actions>
        {reading === null ? null : <Notice>{reading}</Notice>}
      </form>
      <form aria-label={editing ? t("rules.edit") : t("rules.new")} onSubmit={save}>
        <FormGrid>
          <SelectField label={t("rules.template")} name="rule-template" value={form.choice} onChange={(choice) => set({ choice: choice as Choice })}>
            {CHOICES.map((choice) => (
              <option key={choice} value={choice}>
                {t(`rules.templates.${choice}`)}
              </option>
            ))}
          </SelectField>
          {form.choice === "stock_product" ? (
            <TextField label={t("rules.product")} name="rule-product" value={form.product} maxLength={200} onChange={(product) => set({ product })} />
          ) : null}
          {form.choice === "stock_category" ? (
            <SelectField label={t("rules.category")} name="rule-category" value={form.categoryUid} onChange={(categoryUid) => set({ categoryUid })}>
              <option value="">{t("rules.chooseCategory")}</option>
              {categories.map((c) => (
                <option key={c.uid} value={c.uid}>
                  {i18n.language === "ar" ? c.nameAr : c.nameEn || c.nameAr}
                </option>
              ))}
            </SelectField>
          ) : null}
          {form.choice === "staff_events_above" ? (
            <SelectField label={t("rules.moment")} name="rule-kind" value={form.kind} onChange={(kind) => set({ kind: kind as WatchedKind })}>
              {WATCHED_KINDS.map((kind) => (
                <option key={kind} value={kind}>
                  {t(`reports.guardKinds.${kind}`)}
                </option>
              ))}
            </SelectField>
          ) : null}
          <TextField label={numberLabel} name="rule-number" dir="ltr" inputMode="decimal" autoComplete="off" value={form.number} onChange={(number) => set({ number })} />
          <TextField label={t("rules.cooldown")} name="rule-cooldown" dir="ltr" inputMode="numeric" autoComplete="off" value={form.cooldown} onChange={(cooldown) => set({ cooldown })} />
        </FormGrid>
        <Actions>
          <Button type="submit" variant="primary" disabled={busy}>
            {t("rules.save")}
          </Button>
          <Button onClick={onDone}>{t("rules.cancel")}</Button>
        </Actions>
      </form>
    </>
  );
}
