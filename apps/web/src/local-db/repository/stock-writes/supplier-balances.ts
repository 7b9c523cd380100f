// What the shop owes each supplier: opening balance + goods received − goods returned − payments.
import { roundQuantity } from "../../../common/quantity";
import { scaledRound } from "../../../common/money";
import type { StatementDriver } from "../../statement-driver";

export interface SupplierBalance {
  opening: number;
  received: number;
  returned: number;
  paid: number;
  balance: number;
}

/** The value of goods recorded on a line beyond what its receipt items cover; nothing when they cover it all. */
export function uncoveredValue(qtyReceived: number, coveredQty: number, unitCost: number): number {
  const uncovered = Math.max(0, roundQuantity(qtyReceived - coveredQty));
  return scaledRound(unitCost, Math.round(uncovered * 1000), 1000);
}

const none = (): SupplierBalance => ({ opening: 0, received: 0, returned: 0, paid: 0, balance: 0 });

/**
 * Goods received count by their receipt items; quantities recorded on an order line that no receipt item covers
 * (deliveries recorded before receipts existed) count at the line's cost. Money sums are whole minor units.
 */
export async function supplierBalances(
  driver: StatementDriver,
  tenantId: string,
  supplierUid?: string,
): Promise<Map<string, SupplierBalance>> {
  const only = supplierUid === undefined ? "" : ` AND "supplier" = ?`;
  const onlyParams = supplierUid === undefined ? [] : [supplierUid];
  const [vouchers, lines, returns] = await Promise.all([
    driver.all<{ supplier: string; kind: string; amount: number }>(
      `SELECT * FROM (SELECT "party_uid" AS "supplier", "category" AS "kind", SUM("amount") AS "amount" FROM "vouchers" ` +
        `WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "party_type" = 'supplier' AND "party_uid" IS NOT NULL ` +
        `AND (("type" = 'receipt' AND "category" = 'supplier_opening') OR ("type" = 'payment' AND "category" = 'supplier_payment')) ` +
        `GROUP BY "party_uid", "category") WHERE 1 = 1${only}`,
      [tenantId, ...onlyParams],
    ),
    driver.all<{ supplier: string; qty_received: number; unit_cost: number; covered_total: number; covered_qty: number }>(
      `SELECT * FROM (SELECT o."supplier_uid" AS "supplier", i."qty_received" AS "qty_received", i."unit_cost" AS "unit_cost", ` +
        `(SELECT TOTAL(r."total") FROM "purchase_receipt_items" AS r WHERE r."tenant_id" = i."tenant_id" ` +
        `AND r."purchase_order_item_uid" = i."uid" AND r."deleted_at" IS NULL) AS "covered_total", ` +
        `(SELECT TOTAL(r."qty_received") FROM "purchase_receipt_items" AS r WHERE r."tenant_id" = i."tenant_id" ` +
        `AND r."purchase_order_item_uid" = i."uid" AND r."deleted_at" IS NULL) AS "covered_qty" ` +
        `FROM "purchase_order_items" AS i JOIN "purchase_orders" AS o ON o."tenant_id" = i."tenant_id" AND o."uid" = i."po_uid" ` +
        `WHERE i."tenant_id" = ? AND i."deleted_at" IS NULL AND o."deleted_at" IS NULL AND o."status" IS NOT 'canceled' ` +
        `AND o."supplier_uid" IS NOT NULL) WHERE 1 = 1${only}`,
      [tenantId, ...onlyParams],
    ),
    driver.all<{ supplier: string; amount: number }>(
      `SELECT * FROM (SELECT r."supplier_uid" AS "supplier", TOTAL(i."total") AS "amount" FROM "supplier_return_items" AS i ` +
        `JOIN "supplier_returns" AS r ON r."tenant_id" = i."tenant_id" AND r."uid" = i."return_uid" ` +
        `WHERE i."tenant_id" = ? AND i."deleted_at" IS NULL AND r."deleted_at" IS NULL GROUP BY r."supplier_uid") WHERE 1 = 1${only}`,
      [tenantId, ...onlyParams],
    ),
  ]);
  const balances = new Map<string, SupplierBalance>();
  const of = (uid: string) => balances.get(uid) ?? balances.set(uid, none()).get(uid)!;
  for (const row of vouchers) {
    if (row.kind === "supplier_opening") of(row.supplier).opening += row.amount;
    else of(row.supplier).paid += row.amount;
  }
  for (const row of lines) {
    of(row.supplier).received += row.covered_total + uncoveredValue(row.qty_received, row.covered_qty, row.unit_cost);
  }
  for (const row of returns) of(row.supplier).returned += row.amount;
  for (const balance of balances.values()) {
    balance.balance = balance.opening + balance.received - balance.returned - balance.paid;
  }
  return balances;
}

export const balanceOf = (balances: Map<string, SupplierBalance>, uid: string): SupplierBalance => balances.get(uid) ?? none();
