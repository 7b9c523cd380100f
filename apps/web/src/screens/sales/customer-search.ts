import { customerFigures } from "../../local-db/repository/customers";
import type { StatementDriver } from "../../local-db/statement-driver";
import type { CartCustomer } from "../../sales/cart";

const LIMIT = 8;
const whole = (value: unknown) => (typeof value === "number" && Number.isSafeInteger(value) ? value : 0);

// Active customers whose phone or name holds the text; the text is a bound value, never SQL. The balance
// the credit limit is checked against is what they owe by their documents, not the stored balance column.
export async function findCustomers(db: StatementDriver, tenantId: string, text: string): Promise<CartCustomer[]> {
  const needle = text.trim();
  if (needle === "") return [];
  const like = `%${needle.replace(/[\\%_]/g, (c) => `\\${c}`)}%`;
  const rows = await db.all(
    `SELECT "uid", "name", "phone", "credit_limit" FROM "pos_customers" WHERE "tenant_id" = ? AND "deleted_at" IS NULL ` +
      `AND "is_active" = 1 AND ("phone" LIKE ? ESCAPE '\\' OR "name" LIKE ? ESCAPE '\\') ORDER BY "name", "uid" LIMIT ?`,
    [tenantId, like, like, LIMIT],
  );
  const figures = await customerFigures(db, tenantId, rows.flatMap((row) => (typeof row.uid === "string" ? [row.uid] : [])));
  return rows.flatMap((row) =>
    typeof row.uid === "string" && figures.has(row.uid)
      ? [{
          uid: row.uid,
          name: typeof row.name === "string" ? row.name : null,
          phone: typeof row.phone === "string" ? row.phone : null,
          creditLimit: whole(row.credit_limit),
          balance: figures.get(row.uid)!.owed,
        }]
      : [],
  );
}
