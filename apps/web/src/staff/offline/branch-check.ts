// Whether a staff member may work on this device's branch, judged from the shop database.
import { logWarning } from "../../common/log";
import type { StatementDriver } from "../../local-db/statement-driver";

const LIVE = `FROM "branches" WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "status" IS NOT 'archived'`;

/**
 * In a shop with several live branches, an active staff member who is neither an owner nor assigned to
 * this device's branch may not work here. A check that cannot be made allows: a person whose PIN was
 * verified is not kept from selling through an outage by a read failure.
 */
export async function mayWorkOnThisBranch(db: StatementDriver, tenantUid: string, deviceUid: string | null, staffUid: string): Promise<boolean> {
  try {
    const facts = await db.get<{ live: unknown; branch: unknown; role: unknown; active: unknown; assigned: unknown }>(
      `SELECT (SELECT COUNT(*) ${LIVE}) AS "live", ` +
        `(SELECT "branch_uid" FROM "device_branches" WHERE "tenant_id" = ? AND "bound_device_uid" = ? LIMIT 1) AS "branch", ` +
        `(SELECT "role" FROM "staff_users" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL) AS "role", ` +
        `(SELECT "is_active" FROM "staff_users" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL) AS "active"`,
      [tenantUid, tenantUid, deviceUid ?? "", tenantUid, staffUid, tenantUid, staffUid],
    );
    if (!facts || typeof facts.live !== "number" || facts.live <= 1) return true;
    if (facts.role === null || facts.role === undefined || facts.active !== 1 || facts.role === "owner") return true;
    if (typeof facts.branch !== "string") return false;
    const assigned = await db.get(
      `SELECT 1 AS "assigned" FROM "staff_branches" WHERE "tenant_id" = ? AND "staff_uid" = ? AND "branch_uid" = ? AND "deleted_at" IS NULL`,
      [tenantUid, staffUid, facts.branch],
    );
    return assigned !== undefined;
  } catch (error) {
    logWarning("the branch of an offline sign-in could not be checked, so it is allowed", error);
    return true;
  }
}
