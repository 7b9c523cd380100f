// The guard tab's reads and its record of being opened: moments by kind and staff member over a period, and a
// guard_report_views row with the outbox event that carries it.
import type { StatementDriver } from "../statement-driver";
import { andBranch } from "./branch";
import type { ReportScope } from "./report-reads";
import { WriteList } from "./write-list";

export interface GuardCount {
  readonly kind: string;
  readonly staffUid: string;
  readonly name: string;
  readonly count: number;
}

// A type, not an interface, so that it is a row of values the write list takes.
export type GuardViewRow = {
  readonly uid: string;
  readonly tenant_id: string;
  readonly device_uid: string;
  readonly staff_uid: string;
  readonly report_week: string;
  readonly viewed_at: string;
  readonly created_at: string;
};

export async function guardCounts(db: StatementDriver, scope: ReportScope): Promise<GuardCount[]> {
  const branch = andBranch("e", scope.branchUid);
  const rows = await db.all(
    `SELECT e."kind", COALESCE(e."staff_uid", '') AS "staff_uid", COALESCE(MAX(u."name"), '') AS "name", COUNT(*) AS "n" ` +
      `FROM "till_events" e LEFT JOIN "staff_users" u ON u."uid" = e."staff_uid" AND u."tenant_id" = e."tenant_id" ` +
      `WHERE e."tenant_id" = ? AND e."occurred_at" >= ? AND e."occurred_at" < ?${branch.sql} GROUP BY 1, 2 ORDER BY 4 DESC, 1, 2`,
    [scope.tenantId, scope.from, scope.to, ...branch.args],
  );
  return rows.flatMap((row) =>
    typeof row.kind === "string" && typeof row.n === "number"
      ? [{ kind: row.kind, staffUid: String(row.staff_uid), name: String(row.name), count: row.n }]
      : [],
  );
}

export async function recordGuardView(db: StatementDriver, row: GuardViewRow, newUid: () => string): Promise<void> {
  const writes = new WriteList(newUid, row.created_at);
  writes.insert("guard_report_views", row);
  await db.transaction((tx) => writes.send(tx));
}
