// The invoices screen's reads: recent invoices with how each was paid, and one invoice's lines.
import { endOfDay, startOfDay } from "../../common/local-date";
import { COUNT_ALL, counted } from "../../local-db/repository/counted";
import { containsPattern } from "../../local-db/repository/search";
import type { Row, StatementDriver } from "../../local-db/statement-driver";
import type { Currency } from "../../common/money";
import { changeGiven } from "../../shifts/movements";

export interface InvoiceSummary {
  uid: string;
  number: string;
  soldAt: string;
  totalMinor: number;
  currency: string;
  status: string;
  /** The e-invoice's state at the tax authority, when the shop files them. */
  eInvoiceStatus: string | null;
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
  const eInvoiceStatus = text(row.zatca_status) || null;
  return [{ uid, number, soldAt: text(row.sold_at), totalMinor: whole(row.total), currency: text(row.currency), status: text(row.status), eInvoiceStatus, methods }];
}

export interface InvoiceSearch {
  /** Part of the number, the customer's name or phone, or the name of the staff member who sold it. */
  readonly text: string;
  /** First and last day of the sale, YYYY-MM-DD (the shop's days), both included; empty (or no day) for no bound. */
  readonly from: string;
  readonly to: string;
}

const NO_SEARCH: InvoiceSearch = { text: "", from: "", to: "" };

export interface InvoiceListing {
  readonly invoices: InvoiceSummary[];
  /** How many invoices the search finds, however many were read. */
  readonly total: number;
}

/** The search's invoices, newest first: the first `limit`. */
export async function recentInvoices(db: StatementDriver, tenantId: string, search: InvoiceSearch = NO_SEARCH, limit = 100): Promise<InvoiceListing> {
  const text = search.text.trim();
  const pattern = containsPattern(text);
  const from = startOfDay(search.from)?.toISOString() ?? "";
  const to = endOfDay(search.to)?.toISOString() ?? "";
  const found = counted(
    await db.all(
      `SELECT i."uid", i."invoice_number", i."sold_at", i."total", i."currency", i."status", i."zatca_status", i."customer_name", ` +
        `(SELECT GROUP_CONCAT(DISTINCT p."method") FROM "invoice_payments" AS p WHERE p."invoice_uid" = i."uid" ` +
        `AND p."tenant_id" = i."tenant_id" AND p."deleted_at" IS NULL) AS "methods", ${COUNT_ALL} ` +
        `FROM "invoices" AS i WHERE i."tenant_id" = ? AND i."deleted_at" IS NULL ` +
        `AND (? = '' OR i."invoice_number" LIKE ? ESCAPE '\\' OR i."customer_name" LIKE ? ESCAPE '\\' OR i."customer_phone" LIKE ? ESCAPE '\\' ` +
        `OR EXISTS (SELECT 1 FROM "pos_customers" AS c WHERE c."tenant_id" = i."tenant_id" AND c."uid" = i."customer_uid" ` +
        `AND (c."name" LIKE ? ESCAPE '\\' OR c."phone" LIKE ? ESCAPE '\\')) ` +
        `OR EXISTS (SELECT 1 FROM "staff_users" AS s WHERE s."tenant_id" = i."tenant_id" AND s."uid" = i."staff_uid" AND s."name" LIKE ? ESCAPE '\\')) ` +
        `AND (? = '' OR i."sold_at" >= ?) AND (? = '' OR i."sold_at" < ?) ` +
        `ORDER BY i."sold_at" DESC, i."uid" DESC LIMIT ?`,
      [tenantId, text, pattern, pattern, pattern, pattern, pattern, pattern, from, from, to, to, limit],
    ),
  );
  return { invoices: found.rows.flatMap(summary), total: found.total };
}

export interface InvoiceReturn {
  uid: string;
  number: string;
  at: string;
  totalMinor: number;
  refundMethod: string;
}

/** What a cashier needs to answer a customer at the counter about one sale. */
export interface InvoiceDetail {
  status: string;
  soldAt: string;
  customer: string | null;
  cashier: string | null;
  subtotalMinor: number;
  discountMinor: number;
  taxMinor: number;
  totalMinor: number;
  /** What the cash tendered gave back; null when the amounts cannot say. */
  changeMinor: number | null;
  items: InvoiceItem[];
  payments: InvoicePayment[];
  returns: InvoiceReturn[];
}

const currencyOf = (value: unknown): Currency | null => (value === "SAR" || value === "EGP" ? value : null);

export async function invoiceDetail(db: StatementDriver, tenantId: string, invoiceUid: string): Promise<InvoiceDetail | null> {
  const [head, items, payments, returns] = await Promise.all([
    db.get(
      `SELECT i."status", i."sold_at", i."subtotal", i."discount_amount", i."tax_amount", i."total", i."currency", ` +
        `COALESCE(NULLIF(i."customer_name", ''), c."name") AS "customer", s."name" AS "cashier" ` +
        `FROM "invoices" AS i LEFT JOIN "pos_customers" AS c ON c."tenant_id" = i."tenant_id" AND c."uid" = i."customer_uid" ` +
        `LEFT JOIN "staff_users" AS s ON s."tenant_id" = i."tenant_id" AND s."uid" = i."staff_uid" ` +
        `WHERE i."tenant_id" = ? AND i."uid" = ? AND i."deleted_at" IS NULL`,
      [tenantId, invoiceUid],
    ),
    db.all(
      `SELECT "uid", "product_name", "qty", "unit_price", "total" FROM "invoice_items" WHERE "tenant_id" = ? AND "invoice_uid" = ? ` +
        `AND "deleted_at" IS NULL ORDER BY "uid"`,
      [tenantId, invoiceUid],
    ),
    db.all(
      `SELECT "uid", "method", "amount" FROM "invoice_payments" WHERE "tenant_id" = ? AND "invoice_uid" = ? AND "deleted_at" IS NULL ORDER BY "uid"`,
      [tenantId, invoiceUid],
    ),
    db.all(
      `SELECT "uid", "return_number", "created_at", "total", "refund_method" FROM "returns" WHERE "tenant_id" = ? AND "invoice_uid" = ? ` +
        `AND "deleted_at" IS NULL ORDER BY "created_at", "uid"`,
      [tenantId, invoiceUid],
    ),
  ]);
  if (!head) return null;
  const paid = payments.map((row) => ({ uid: text(row.uid), method: text(row.method), amountMinor: whole(row.amount) }));
  const total = whole(head.total);
  const currency = currencyOf(head.currency);
  return {
    status: text(head.status),
    soldAt: text(head.sold_at),
    customer: text(head.customer) || null,
    cashier: text(head.cashier) || null,
    subtotalMinor: whole(head.subtotal),
    discountMinor: whole(head.discount_amount),
    taxMinor: whole(head.tax_amount),
    totalMinor: total,
    changeMinor: currency ? changeGiven([{ total, payments: paid.map((p) => ({ method: p.method, amount: p.amountMinor })) }], currency) : null,
    items: items.map((row) => ({ uid: text(row.uid), name: text(row.product_name), qty: finite(row.qty), unitPriceMinor: whole(row.unit_price), totalMinor: whole(row.total) })),
    payments: paid,
    returns: returns.map((row) => ({ uid: text(row.uid), number: text(row.return_number), at: text(row.created_at), totalMinor: whole(row.total), refundMethod: text(row.refund_method) })),
  };
}
