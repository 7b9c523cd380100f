// Checks the enabled rules against the shop database and writes an alert per rule and subject at most once per
// cooldown, counting alerts that other tills wrote and synced. Run after each sale, each sync cycle and hourly.
import { todayStart } from "../common/local-date";
import { periodSales } from "../local-db/repository/report-reads";
import {
  alertedSince,
  discountsAbove,
  enabledRuleRows,
  staffEventCounts,
  watchedProducts,
  writeAlert,
  type AlertRow,
} from "../local-db/repository/shop-rule-reads";
import { ledgerStockMany } from "../local-db/repository/stock";
import type { StatementDriver } from "../local-db/statement-driver";
import { yesterdayOf } from "../reports/period";
import { readRule, type ShopRule } from "./rule-templates";

export interface RulesContext {
  readonly db: StatementDriver;
  readonly tenantId: string;
  readonly branchUid: string;
  readonly deviceId: string;
  readonly staffUid: () => string | null;
  readonly now: () => Date;
  readonly newUid: () => string;
}

interface Firing {
  readonly subjectUid: string | null;
  readonly subjectLabel: string;
  readonly numbers: Record<string, number>;
}

const HOUR = 3_600_000;

export function createRulesChecker(context: RulesContext) {
  const { db, tenantId, branchUid } = context;

  async function firings(rule: ShopRule, now: Date): Promise<Firing[]> {
    const template = rule.template;
    const midnight = todayStart(now).toISOString();
    switch (template.trigger) {
      case "stock_below": {
        const products = await watchedProducts(db, tenantId, { type: template.subjectType, uid: template.subjectUid });
        const stock = await ledgerStockMany(db, tenantId, branchUid, products.map((p) => p.uid));
        return products.flatMap((p) => {
          const qty = stock.get(p.uid) ?? 0;
          return qty < template.threshold ? [{ subjectUid: p.uid, subjectLabel: p.name, numbers: { stock: qty, threshold: template.threshold } }] : [];
        });
      }
      case "day_sales_below": {
        // A day's sales are judged once the day is over.
        const period = yesterdayOf(now);
        const yesterday = period.fromDay;
        const sales = await periodSales(db, { tenantId, branchUid, ...period });
        const total = sales.invoices.reduce((sum, i) => sum + i.total, 0);
        return total < template.threshold ? [{ subjectUid: yesterday, subjectLabel: yesterday, numbers: { sales: total, threshold: template.threshold } }] : [];
      }
      case "staff_events_above":
        return (await staffEventCounts(db, { tenantId, branchUid }, template.kind, midnight))
          .filter((s) => s.count > template.threshold)
          .map((s) => ({ subjectUid: s.staffUid, subjectLabel: "", numbers: { count: s.count, threshold: template.threshold } }));
      case "discount_above":
        return (await discountsAbove(db, { tenantId, branchUid }, template.percent, midnight)).map((i) => ({
          subjectUid: i.uid,
          subjectLabel: i.number,
          numbers: { discount: i.discount, subtotal: i.subtotal, percent: template.percent },
        }));
    }
  }

  return {
    /** Writes the alerts due now and returns them; a rule that cannot be read is passed over. */
    async check(): Promise<AlertRow[]> {
      const now = context.now();
      const written: AlertRow[] = [];
      for (const row of await enabledRuleRows(db, tenantId)) {
        const rule = readRule(row);
        if (!rule) continue;
        const since = new Date(now.getTime() - rule.cooldownHours * HOUR).toISOString();
        for (const firing of await firings(rule, now)) {
          if (await alertedSince(db, { tenantId, branchUid }, rule.uid, firing.subjectUid, since)) continue;
          const alert: AlertRow = {
            uid: context.newUid(),
            tenant_id: tenantId,
            branch_uid: branchUid,
            rule_uid: rule.uid,
            fired_at: now.toISOString(),
            subject_type: rule.template.subjectType,
            subject_uid: firing.subjectUid,
            subject_label: firing.subjectLabel || null,
            numbers: JSON.stringify(firing.numbers),
            device_uid: context.deviceId,
            staff_uid: context.staffUid(),
            created_at: now.toISOString(),
          };
          await writeAlert(db, alert, context.newUid);
          written.push(alert);
        }
      }
      return written;
    },
  };
}
