// How many whole units of a composite product its components' stock allows.
import type { StatementDriver } from "../statement-driver";
import { placeholders } from "./sql";

/** A component has stock for a unit when it is this close below a whole multiple: sums of REALs drift. */
const DRIFT = 1e-9;

interface RecipeLine {
  product_uid: string;
  component_product_uid: string;
  qty_per_unit: number;
}

/**
 * Each composite's quantity: the fewest whole units over its recipe lines, never
 * below 0, and 0 for an empty recipe or a line without a positive quantity per unit.
 */
export async function composableQtyMany(
  driver: StatementDriver,
  tenantId: string,
  compositeUids: readonly string[],
  componentStock: (uids: readonly string[]) => Promise<Map<string, number>>,
): Promise<Map<string, number>> {
  const lines = await driver.all<RecipeLine & Record<string, unknown>>(
    `SELECT "product_uid", "component_product_uid", "qty_per_unit" FROM "product_recipe_items" ` +
      `WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "product_uid" IN (${placeholders(compositeUids.length)}) ` +
      `ORDER BY "product_uid", "sort_order", "uid"`,
    [tenantId, ...compositeUids],
  );
  const stock = await componentStock([...new Set(lines.map((line) => line.component_product_uid))]);
  const allowed = new Map<string, number>();
  for (const line of lines) {
    const units =
      line.qty_per_unit > 0 ? Math.floor((stock.get(line.component_product_uid) ?? 0) / line.qty_per_unit + DRIFT) : 0;
    allowed.set(line.product_uid, Math.min(allowed.get(line.product_uid) ?? Infinity, units));
  }
  return new Map(compositeUids.map((uid) => [uid, Math.max(0, allowed.get(uid) ?? 0)]));
}
