// The invoices screen's reads: recent invoices with how each was paid, and one invoice's lines.
import type { Row, StatementDriver } from "../../local-db/statement-driver";

export interface InvoiceSummary {
  uid: string;
  number: string;
  soldAt: string;
  totalMinor: number;
  currency: string;
  status: string;
  methods: string[];
}

export interface InvoiceItem {
  uid: string;
  name: string;
  qty: number;
  unitPriceMinor: number;
  totalMinor: number;
}

export interface InvoicePayment {
  uid: string;
  method: string;
  amountMinor: number;
}

const text = (value: unknown) => (typeof value === "string" ? value : "");
const whole = (value: unknown) => (typeof value === "number" && Number.isSafeInteger(value) ? value : 0);
const finite = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

// A row that lacks its uid or number is left out rather than shown half.
function summary(row: Row): InvoiceSummary[] {
  const uid = text(row.uid);
  const number = text(row.invoice_number);
  if (!uid || !number) return [];
  const methods = text(row.methods).split(",").filter((m) => m !== "");
  return [{ uid, number, soldAt: text(row.sold_at), totalMinor: whole(row.total), currency: text(row.currency), status: text(row.status), methods }];
}

export async function recentInvoices(db: StatementDriver, tenantId: string, limit = 100): Promise<InvoiceSummary[]> {
  const rows = await db.all(
    `SELECT i."uid", i."invoice_number", i."sold_at", i."total", i."currency", i."status", ` +
      `(SELECT GROUP_CONCAT(DISTINCT p."method") FROM "invoice_payments" AS p WHERE p."invoice_uid" = i."uid" ` +
      `AND p."tenant_id" = i."tenant_id" AND p."deleted_at" IS NULL) AS "methods" ` +
      `FROM "invoices" AS i WHERE i."tenant_id" = ? AND i."deleted_at" IS NULL ORDER BY i."sold_at" DESC, i."uid" DESC LIMIT ?`,
    [tenantId, limit],
  );
  return rows.flatMap(summary);
}

export async function invoiceLines(db: StatementDriver, tenantId: string, invoiceUid: string): Promise<{ items: InvoiceItem[]; payments: InvoicePayment[] }> {
  const [items, payments] = await Promise.all([
    db.all(
      `SELECT "uid", "product_name", "qty", "unit_price", "total" FROM "invoice_items" WHERE "tenant_id" = ? AND "invoice_uid" = ? ` +
        `AND "deleted_at" IS NULL ORDER BY "uid"`,
      [tenantId, invoiceUid],
    ),
    db.all(
      `SELECT "uid", "method", "amount" FROM "invoice_payments" WHERE "tenant_id" = ? AND "invoice_uid" = ? AND "deleted_at" IS NULL ORDER BY "uid"`,
      [tenantId, invoiceUid],
    ),
  ]);
  return {
    items: items.map((row) => ({ uid: text(row.uid), name: text(row.product_name), qty: finite(row.qty), unitPriceMinor: whole(row.unit_price), totalMinor: whole(row.total) })),
    payments: payments.map((row) => ({ uid: text(row.uid), method: text(row.method), amountMinor: whole(row.amount) })),
  };
}
