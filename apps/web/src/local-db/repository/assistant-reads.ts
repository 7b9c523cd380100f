// What the till's own assistant reads besides the reports: products kept above a minimum, and one invoice by its number.
import type { StatementDriver } from "../statement-driver";

export interface MinimumProduct {
  readonly uid: string;
  readonly nameAr: string;
  readonly nameEn: string;
  readonly minimum: number;
}

export interface FoundInvoice {
  readonly number: string;
  readonly soldAt: string;
  readonly total: number;
  readonly status: string;
}

const text = (value: unknown) => (typeof value === "string" ? value : "");

/** Active products with a minimum stock above 0; a minimum that is no number leaves its product out. */
export async function productsWithMinimum(db: StatementDriver, tenantId: string): Promise<MinimumProduct[]> {
  const rows = await db.all(
    `SELECT "uid", "name_ar", "name_en", "min_stock" FROM "products" WHERE "tenant_id" = ? AND "deleted_at" IS NULL ` +
      `AND "is_active" = 1 AND "min_stock" > 0 ORDER BY "name_ar", "uid"`,
    [tenantId],
  );
  return rows.flatMap((row) =>
    typeof row.min_stock === "number" && Number.isFinite(row.min_stock)
      ? [{ uid: text(row.uid), nameAr: text(row.name_ar), nameEn: text(row.name_en), minimum: row.min_stock }]
      : [],
  );
}

/** The live invoice of that number, voided ones included so the answer can say so. */
export async function invoiceByNumber(db: StatementDriver, tenantId: string, number: string): Promise<FoundInvoice | null> {
  const row = await db.get(
    `SELECT "invoice_number", "sold_at", "total", "status" FROM "invoices" WHERE "tenant_id" = ? AND "invoice_number" = ? ` +
      `AND "deleted_at" IS NULL`,
    [tenantId, number],
  );
  if (!row || typeof row.total !== "number" || !Number.isSafeInteger(row.total)) return null;
  return { number: text(row.invoice_number), soldAt: text(row.sold_at), total: row.total, status: text(row.status) };
}
