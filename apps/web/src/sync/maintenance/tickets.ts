// Restaurant tickets paid on another till: their sales arrive by pull, and each
// open ticket with sales is settled here against them.
import { settlePendingSalesOf } from "../../local-db/repository/table-order-settling";
import type { StatementDriver } from "../../local-db/statement-driver";

/** The number of tickets that settled a sale, all in one transaction. */
export async function settleTicketsOfPulledSales(db: StatementDriver, tenantId: string, now?: () => number): Promise<number> {
  return db.transaction(async (tx) => {
    const orders = await tx.all<{ uid: string }>(
      `SELECT o."uid" FROM "table_orders" AS o WHERE o."tenant_id" = ? AND o."deleted_at" IS NULL AND o."status" <> 'closed' ` +
        `AND EXISTS (SELECT 1 FROM "invoices" AS i WHERE i."tenant_id" = o."tenant_id" AND i."table_order_uid" = o."uid" ` +
        `AND i."deleted_at" IS NULL) ORDER BY o."uid"`,
      [tenantId],
    );
    const clock = now && (() => new Date(now()));
    let settled = 0;
    for (const order of orders) if ((await settlePendingSalesOf(tx, { tenantId, now: clock }, order.uid)) !== "none") settled += 1;
    return settled;
  });
}
