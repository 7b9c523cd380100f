// The rules screen's session outside React: the shop's rules and recent alerts, and making rules from templates
// (or from a typed sentence the cloud parses when online), enabling, editing and deleting them.
import { logWarning } from "../common/log";
import { observableState, runWrite, type WriteSteps } from "../common/observable-state";
import { listCategories } from "../local-db/repository/catalogue";
import { searchProducts } from "../local-db/repository/search";
import { listRuleRows, recentAlertRows } from "../local-db/repository/shop-rule-reads";
import { softDeleteRow, upsertRow, type StoreWriteContext } from "../local-db/repository/store-writes";
import type { Row, StatementDriver } from "../local-db/statement-driver";
import { readRule, templateColumns, type RuleTemplate, type WatchedKind } from "./rule-templates";
import { guarded, type DeniedMessage, type WriteGuard } from "../staff/guard";

/** A rule as the form gives it: numbers already read from what was typed, null where it was no number. */
export type RuleDraft =
  | { readonly trigger: "stock_below"; readonly subjectType: "product"; readonly product: string; readonly threshold: number | null }
  | { readonly trigger: "stock_below"; readonly subjectType: "category"; readonly categoryUid: string; readonly threshold: number | null }
  | { readonly trigger: "day_sales_below"; readonly threshold: number | null }
  | { readonly trigger: "staff_events_above"; readonly kind: WatchedKind; readonly threshold: number | null }
  | { readonly trigger: "discount_above"; readonly percent: number | null };

export interface ListedRule {
  readonly uid: string;
  readonly enabled: boolean;
  readonly sentence: string;
  readonly cooldownHours: number;
  /** null for a rule this till cannot read (made by a newer one): it can only be deleted. */
  readonly template: RuleTemplate | null;
  readonly subjectLabel: string;
}

export interface ListedAlert {
  readonly uid: string;
  readonly firedAt: string;
  readonly sentence: string;
  readonly subjectLabel: string;
  readonly numbers: Readonly<Record<string, number>>;
}

export type RuleRefusal = "NO_PRODUCT" | "SEVERAL_PRODUCTS" | "NO_CATEGORY" | "NUMBER_INVALID" | "COOLDOWN_INVALID" | "NOT_FOUND";

export type RulesMessage =
  | { readonly kind: "saved" | "deleted" | "enabled" | "disabled" }
  | { readonly kind: "refused"; readonly reason: RuleRefusal }
  | { readonly kind: "failed" }
  | DeniedMessage;

/** What a typed sentence became: a draft to review, or the cloud's words on why it is none. */
export type ParsedSentence =
  | { readonly kind: "draft"; readonly draft: RuleDraft }
  | { readonly kind: "notUnderstood"; readonly textAr: string; readonly textEn: string }
  | { readonly kind: "offline" };

export interface RulesState {
  readonly status: "loading" | "ready" | "failed";
  readonly rules: readonly ListedRule[];
  readonly alerts: readonly ListedAlert[];
  /** How many alerts the shop holds; the newest `alertsShown` are listed. */
  readonly alertsTotal: number;
  readonly alertsShown: number;
  readonly categories: readonly { uid: string; nameAr: string; nameEn: string }[];
  readonly busy: boolean;
  readonly message: RulesMessage | null;
}

export interface RulesDeps {
  readonly db: StatementDriver;
  readonly context: StoreWriteContext;
  readonly guard: WriteGuard;
  /** The rule in the words and language of the staff member making it. */
  readonly describe: (template: RuleTemplate, subjectLabel: string) => { sentence: string; language: string };
  readonly online: () => boolean;
  /** POST "/api/ai/rules/parse" through the client. */
  readonly parseSentence: (text: string) => Promise<{
    understood: boolean;
    rule: { kind: string; target: string; value: number; unit: string } | null;
    messageAr: string;
    messageEn: string;
  }>;
  readonly onLocalChange?: () => void;
}

const ALERTS_PAGE = 50;
const MAX_COOLDOWN_HOURS = 24 * 365;
const text = (value: unknown) => (typeof value === "string" ? value : "");

class RuleRefused extends Error {
  override readonly name = "RuleRefused";
  constructor(readonly reason: RuleRefusal) {
    super(reason);
  }
}

function numbersOf(stored: unknown): Record<string, number> {
  if (typeof stored !== "string" || stored.length > 2000) return {};
  try {
    const value: unknown = JSON.parse(stored);
    if (typeof value !== "object" || value === null || Array.isArray(value)) return {};
    return Object.fromEntries(Object.entries(value).filter((entry): entry is [string, number] => typeof entry[1] === "number" && Number.isFinite(entry[1])));
  } catch {
    return {};
  }
}

function listedRule(row: Row): ListedRule {
  const rule = readRule(row);
  return {
    uid: text(row.uid),
    enabled: row.enabled === 1,
    sentence: text(row.sentence),
    cooldownHours: rule?.cooldownHours ?? 24,
    template: rule?.template ?? null,
    subjectLabel: text(row.subject_label),
  };
}

const positive = (n: number | null, integer: boolean): n is number =>
  n !== null && Number.isFinite(n) && n >= 0 && (!integer || Number.isSafeInteger(n));

export function createRulesController(deps: RulesDeps) {
  const { db, context } = deps;
  const { tenantId } = context;
  const state = observableState<RulesState>({ status: "loading", rules: [], alerts: [], alertsTotal: 0, alertsShown: ALERTS_PAGE, categories: [], busy: false, message: null });

  async function refresh(): Promise<void> {
    try {
      const [rules, alerts, categories] = await Promise.all([listRuleRows(db, tenantId), recentAlertRows(db, tenantId, state.get().alertsShown), listCategories(db, tenantId)]);
      state.set({
        status: "ready",
        rules: rules.map(listedRule),
        alertsTotal: alerts.total,
        alerts: alerts.rows.map((row) => ({
          uid: text(row.uid),
          firedAt: text(row.fired_at),
          sentence: text(row.sentence),
          subjectLabel: text(row.subject_label),
          numbers: numbersOf(row.numbers),
        })),
        categories: categories.map((row) => ({ uid: text(row.uid), nameAr: text(row.name_ar), nameEn: text(row.name_en) })),
      });
    } catch (error) {
      logWarning("the shop rules could not be read", error);
      state.set({ status: "failed" });
    }
  }

  const steps: WriteSteps<RulesMessage> = {
    failed: { kind: "failed" },
    what: "a shop rule write",
    wrote: (m) => m.kind !== "refused" && m.kind !== "failed",
    explain: (error) => (error instanceof RuleRefused ? { kind: "refused", reason: error.reason } : null),
    onLocalChange: deps.onLocalChange,
    refresh,
  };
  const act = (write: () => Promise<RulesMessage>) => runWrite(state, steps, () => guarded(deps.guard, "editRules", write));

  /** The template a draft names, with the label of its subject; refuses what cannot be watched. */
  async function templateOf(draft: RuleDraft): Promise<{ template: RuleTemplate; label: string }> {
    switch (draft.trigger) {
      case "stock_below": {
        if (!positive(draft.threshold, false)) throw new RuleRefused("NUMBER_INVALID");
        if (draft.subjectType === "category") {
          const category = state.get().categories.find((c) => c.uid === draft.categoryUid);
          if (!category) throw new RuleRefused("NO_CATEGORY");
          return { template: { trigger: "stock_below", subjectType: "category", subjectUid: category.uid, threshold: draft.threshold }, label: category.nameAr };
        }
        const found = await searchProducts(db, tenantId, draft.product, { limit: 2 });
        if (draft.product.trim() === "" || found.length === 0) throw new RuleRefused("NO_PRODUCT");
        // A barcode or code names one product; a name shared by several must be typed in full.
        const exact = found.filter(({ product }) => [product.barcode, product.sku, product.name_ar, product.name_en].includes(draft.product.trim()));
        const chosen = found.length === 1 ? found[0]! : exact.length === 1 ? exact[0]! : null;
        if (!chosen) throw new RuleRefused("SEVERAL_PRODUCTS");
        return { template: { trigger: "stock_below", subjectType: "product", subjectUid: chosen.product.uid, threshold: draft.threshold }, label: chosen.product.name_ar };
      }
      case "day_sales_below":
        if (!positive(draft.threshold, true)) throw new RuleRefused("NUMBER_INVALID");
        return { template: { trigger: "day_sales_below", subjectType: "shop", threshold: draft.threshold }, label: "" };
      case "staff_events_above":
        if (!positive(draft.threshold, true)) throw new RuleRefused("NUMBER_INVALID");
        return { template: { trigger: "staff_events_above", subjectType: "staff", kind: draft.kind, threshold: draft.threshold }, label: "" };
      case "discount_above":
        if (!positive(draft.percent, false) || draft.percent > 100) throw new RuleRefused("NUMBER_INVALID");
        return { template: { trigger: "discount_above", subjectType: "invoice", percent: draft.percent }, label: "" };
    }
  }

  return {
    getState: () => state.get(),
    subscribe: state.subscribe,
    dispose: state.dispose,
    refresh,
    /** The next page of older alerts below those shown. */
    showMoreAlerts() {
      state.set({ alertsShown: state.get().alertsShown + ALERTS_PAGE });
      return refresh();
    },
    /** Makes a rule, or changes the one named by uid. */
    save: (draft: RuleDraft, cooldownHours: number | null, uid: string | null = null) =>
      act(async () => {
        if (cooldownHours === null || !Number.isSafeInteger(cooldownHours) || cooldownHours < 1 || cooldownHours > MAX_COOLDOWN_HOURS) {
          throw new RuleRefused("COOLDOWN_INVALID");
        }
        const { template, label } = await templateOf(draft);
        const { sentence, language } = deps.describe(template, label);
        const values = {
          ...templateColumns(template),
          subject_label: label || null,
          actions: "[]",
          sentence,
          language,
          cooldown_hours: cooldownHours,
          ...(uid === null ? { enabled: 1, created_by_staff_uid: context.staffUid } : {}),
        };
        return (await upsertRow(db, context, "shop_rules", uid, values)) === null ? { kind: "refused", reason: "NOT_FOUND" } : { kind: "saved" };
      }),
    setEnabled: (uid: string, enabled: boolean) =>
      act(async () =>
        (await upsertRow(db, context, "shop_rules", uid, { enabled: enabled ? 1 : 0 })) === null
          ? { kind: "refused", reason: "NOT_FOUND" }
          : { kind: enabled ? "enabled" : "disabled" },
      ),
    remove: (uid: string) =>
      act(async () => ((await softDeleteRow(db, context, "shop_rules", uid)) ? { kind: "deleted" } : { kind: "refused", reason: "NOT_FOUND" })),
    /** A typed sentence read by the cloud; only a stock watch ("reorder water at 5") is a rule the till checks. */
    async parse(sentence: string): Promise<ParsedSentence> {
      if (!deps.online()) return { kind: "offline" };
      let parsed: Awaited<ReturnType<RulesDeps["parseSentence"]>>;
      try {
        parsed = await deps.parseSentence(sentence.trim().slice(0, 500));
      } catch (error) {
        logWarning("a rule sentence could not be parsed", error);
        return { kind: "offline" };
      }
      const rule = parsed.rule;
      if (parsed.understood && rule?.kind === "reorder" && rule.unit === "quantity" && Number.isFinite(rule.value) && rule.value >= 0) {
        return { kind: "draft", draft: { trigger: "stock_below", subjectType: "product", product: rule.target, threshold: rule.value } };
      }
      return { kind: "notUnderstood", textAr: parsed.messageAr, textEn: parsed.messageEn };
    },
  };
}

export type RulesController = ReturnType<typeof createRulesController>;
