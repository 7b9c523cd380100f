// Restaurant tickets paid on another till: their sales arrive by pull, and the
// ticket is settled here against them through the restaurant store.
import type { StatementDriver } from "../../local-db/statement-driver";

/** The restaurant store's settling of one open ticket against its invoices, inside a transaction. */
export type SettleTicket = (tx: StatementDriver, tableOrderUid: string, invoiceUids: readonly string[]) => Promise<boolean>;

/** The number of tickets settled; nothing to do until a restaurant store is given. */
export async function settleTicketsOfPulledSales(db: StatementDriver, tenantId: string, settle?: SettleTicket): Promise<number> {
  if (!settle) return 0;
  return db.transaction(async (tx) => {
    const rows = await tx.all<{ order_uid: string; invoice_uid: string }>(
      `SELECT o."uid" AS "order_uid", i."uid" AS "invoice_uid" FROM "table_orders" AS o ` +
        `JOIN "invoices" AS i ON i."table_order_uid" = o."uid" AND i."tenant_id" = o."tenant_id" AND i."deleted_at" IS NULL ` +
        `WHERE o."tenant_id" = ? AND o."deleted_at" IS NULL AND o."status" <> 'closed' ORDER BY o."uid", i."uid"`,
      [tenantId],
    );
    const byOrder = new Map<string, string[]>();
    for (const row of rows) byOrder.set(row.order_uid, [...(byOrder.get(row.order_uid) ?? []), row.invoice_uid]);
    let settled = 0;
    for (const [order, invoices] of byOrder) if (await settle(tx, order, invoices)) settled += 1;
    return settled;
  });
}
