// Stock on hand per product in one branch, from the ledger.
import type { StatementDriver } from "../statement-driver";
import { countedLedger } from "./ledger";
import { roundStockSum } from "../../common/quantity";

/** Each product's ledger sum in the branch, 0 for a product without entries; one statement for the whole list. */
export async function ledgerStockMany(
  driver: StatementDriver,
  tenantId: string,
  branch: string,
  productUids: readonly string[],
): Promise<Map<string, number>> {
  const uids = [...new Set(productUids)];
  const stock = new Map<string, number>();
  if (uids.length === 0) return stock;
  const ledger = countedLedger(tenantId, branch, uids);
  const rows = await driver.all<{ product_uid: string; qty: number }>(
    `${ledger.sql} SELECT w."product_uid" AS "product_uid", TOTAL(c."qty") AS "qty" ` +
      `FROM "wanted" AS w LEFT JOIN "counted" AS c ON c."product_uid" = w."product_uid" GROUP BY w."product_uid"`,
    ledger.params,
  );
  for (const row of rows) stock.set(row.product_uid, roundStockSum(row.qty));
  return stock;
}
