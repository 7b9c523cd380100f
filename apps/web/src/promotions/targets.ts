// What a discount rule may be scoped to: the shop's live categories and products, by Arabic name.
import type { StatementDriver } from "../local-db/statement-driver";

export interface Target {
  readonly uid: string;
  readonly name: string;
}

const LIMIT = 2000;

export async function promotionTargets(db: StatementDriver, tenantId: string): Promise<{ category: Target[]; product: Target[] }> {
  const read = async (table: "categories" | "products") => {
    const rows = await db.all<{ uid: unknown; name_ar: unknown }>(
      `SELECT "uid", "name_ar" FROM "${table}" WHERE "tenant_id" = ? AND "deleted_at" IS NULL ORDER BY "name_ar", "uid" LIMIT ?`,
      [tenantId, LIMIT],
    );
    return rows.flatMap((row) => (typeof row.uid === "string" && typeof row.name_ar === "string" ? [{ uid: row.uid, name: row.name_ar }] : []));
  };
  const [category, product] = await Promise.all([read("categories"), read("products")]);
  return { category, product };
}
