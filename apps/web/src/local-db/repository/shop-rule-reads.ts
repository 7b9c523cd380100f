// The shop rules' reads and the alert write: enabled rules, whether a subject was alerted within a cooldown
// (alerts synced from other tills of the branch count too), and an alert with the outbox event that carries it.
// Each branch measures and alerts on its own rows.
import { COUNT_ALL, counted, type Counted } from "./counted";
import type { Row, StatementDriver } from "../statement-driver";
import { andBranch } from "./branch";
import { WriteList } from "./write-list";

// A type, not an interface, so that it is a row of values the write list takes.
export type AlertRow = {
  readonly uid: string;
  readonly tenant_id: string;
  readonly branch_uid: string;
  readonly rule_uid: string;
  readonly fired_at: string;
  readonly subject_type: string;
  readonly subject_uid: string | null;
  readonly subject_label: string | null;
  readonly numbers: string;
  readonly device_uid: string;
  readonly staff_uid: string | null;
  readonly created_at: string;
};

export function enabledRuleRows(db: StatementDriver, tenantId: string): Promise<Row[]> {
  return db.all(
    `SELECT "uid", "trigger", "subject_type", "subject_uid", "subject_label", "params", "cooldown_hours" FROM "shop_rules" ` +
      `WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "enabled" = 1 ORDER BY "created_at", "uid"`,
    [tenantId],
  );
}

/** Whether any till of the branch alerted this rule about this subject since the moment given. */
export async function alertedSince(
  db: StatementDriver,
  scope: { tenantId: string; branchUid: string },
  ruleUid: string,
  subjectUid: string | null,
  since: string,
): Promise<boolean> {
  const branch = andBranch("a", scope.branchUid);
  const row = await db.get(
    `SELECT 1 AS "found" FROM "shop_rule_alerts" AS a WHERE a."tenant_id" = ? AND a."rule_uid" = ? AND a."subject_uid" IS ? AND a."fired_at" > ?${branch.sql} LIMIT 1`,
    [scope.tenantId, ruleUid, subjectUid, since, ...branch.args],
  );
  return row !== undefined;
}

export async function writeAlert(db: StatementDriver, alert: AlertRow, newUid: () => string): Promise<void> {
  const writes = new WriteList(newUid, alert.created_at);
  writes.insert("shop_rule_alerts", alert);
  await db.transaction((tx) => writes.send(tx));
}

/** The live products a stock rule watches: one by uid, or the active ones of a category. */
export async function watchedProducts(
  db: StatementDriver,
  tenantId: string,
  subject: { type: "product" | "category"; uid: string },
): Promise<{ uid: string; name: string }[]> {
  const rows = await db.all(
    `SELECT "uid", "name_ar" FROM "products" WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND ` +
      (subject.type === "product" ? `"uid" = ?` : `"category_uid" = ? AND "is_active" = 1`),
    [tenantId, subject.uid],
  );
  return rows.map((row) => ({ uid: String(row.uid), name: typeof row.name_ar === "string" ? row.name_ar : "" }));
}

/** Per staff member, how many moments of that kind happened at the branch from the moment given. */
export async function staffEventCounts(db: StatementDriver, scope: { tenantId: string; branchUid: string }, kind: string, from: string): Promise<{ staffUid: string; count: number }[]> {
  const branch = andBranch("e", scope.branchUid);
  const rows = await db.all(
    `SELECT e."staff_uid", COUNT(*) AS "n" FROM "till_events" AS e WHERE e."tenant_id" = ? AND e."kind" = ? AND e."occurred_at" >= ? ` +
      `AND e."staff_uid" IS NOT NULL${branch.sql} GROUP BY 1`,
    [scope.tenantId, kind, from, ...branch.args],
  );
  return rows.flatMap((row) => (typeof row.n === "number" && typeof row.staff_uid === "string" ? [{ staffUid: row.staff_uid, count: row.n }] : []));
}

/** The branch's invoices from the moment given whose discount is above the percent of their subtotal. */
export async function discountsAbove(
  db: StatementDriver,
  scope: { tenantId: string; branchUid: string },
  percent: number,
  from: string,
): Promise<{ uid: string; number: string; discount: number; subtotal: number }[]> {
  const branch = andBranch("i", scope.branchUid);
  const rows = await db.all(
    `SELECT i."uid", i."invoice_number", i."discount_amount", i."subtotal" FROM "invoices" AS i WHERE i."tenant_id" = ? AND i."deleted_at" IS NULL ` +
      `AND i."status" IS NOT 'voided' AND i."sold_at" >= ? AND i."subtotal" > 0 AND i."discount_amount" * 100 > ? * i."subtotal"${branch.sql}`,
    [scope.tenantId, from, percent, ...branch.args],
  );
  return rows.map((row) => ({ uid: String(row.uid), number: String(row.invoice_number), discount: Number(row.discount_amount), subtotal: Number(row.subtotal) }));
}

/** The shop's live rules, enabled or not, oldest first, with the columns the rules screen shows. */
export function listRuleRows(db: StatementDriver, tenantId: string): Promise<Row[]> {
  return db.all(
    `SELECT "uid", "trigger", "subject_type", "subject_uid", "subject_label", "params", "enabled", "sentence", "cooldown_hours" ` +
      `FROM "shop_rules" WHERE "tenant_id" = ? AND "deleted_at" IS NULL ORDER BY "created_at", "uid"`,
    [tenantId],
  );
}

/** The newest `limit` alerts of any till, with the sentence of the rule that fired them, and how many there are. */
export async function recentAlertRows(db: StatementDriver, tenantId: string, limit: number): Promise<Counted> {
  return counted(await db.all(
    `SELECT a."uid", a."rule_uid", a."fired_at", a."subject_type", a."subject_label", a."numbers", r."sentence", ${COUNT_ALL} ` +
      `FROM "shop_rule_alerts" a LEFT JOIN "shop_rules" r ON r."uid" = a."rule_uid" AND r."tenant_id" = a."tenant_id" ` +
      `WHERE a."tenant_id" = ? ORDER BY a."fired_at" DESC, a."uid" DESC LIMIT ?`,
    [tenantId, limit],
  ));
}
