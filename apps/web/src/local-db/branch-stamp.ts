// Rows written before branches existed belong to the shop's first branch, whose
// uid is the tenant id; they are stamped once per database.
import type { StatementDriver } from "./statement-driver";
import { writeMeta } from "./meta";
import { branchScopedTables } from "./schema/tables";
import { quoteName } from "./sql-name";

const STAMPED_KEY = "branch.legacy_rows_stamped";

export function stampLegacyBranchRows(driver: StatementDriver): Promise<{ ranNow: boolean; rowsStamped: number }> {
  return driver.transaction(async (tx) => {
    if ((await tx.get(`SELECT 1 AS "present" FROM "meta" WHERE "key" = ?`, [STAMPED_KEY])) !== undefined) {
      return { ranNow: false, rowsStamped: 0 };
    }
    let rowsStamped = 0;
    for (const table of branchScopedTables) {
      const { changes } = await tx.run(`UPDATE ${quoteName(table)} SET "branch_uid" = "tenant_id" WHERE "branch_uid" IS NULL`);
      rowsStamped += changes;
    }
    await writeMeta(tx, STAMPED_KEY, String(rowsStamped));
    return { ranNow: true, rowsStamped };
  });
}
