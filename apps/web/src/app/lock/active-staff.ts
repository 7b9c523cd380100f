import type { StatementDriver } from "../../local-db/statement-driver";

export interface StaffChoice {
  uid: string;
  name: string;
  role: string;
}

// The staff members the lock screen offers: active ones of this shop.
export async function activeStaff(driver: StatementDriver, tenantId: string): Promise<StaffChoice[]> {
  const rows = await driver.all(
    `SELECT "uid", "name", "role" FROM "staff_users" WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "is_active" = 1 ` +
      `ORDER BY "name", "uid"`,
    [tenantId],
  );
  return rows.flatMap((row) =>
    typeof row.uid === "string" && typeof row.name === "string"
      ? [{ uid: row.uid, name: row.name, role: typeof row.role === "string" ? row.role : "cashier" }]
      : [],
  );
}
