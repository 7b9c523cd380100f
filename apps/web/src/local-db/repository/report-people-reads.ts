// The reports' reads per product and per staff member over a period, summed in the database so that a year
// of sales is not carried into the page row by row.
import type { Row, StatementDriver } from "../statement-driver";
import { quoteName } from "../sql-name";
import { countedInvoice } from "./counted-invoices";
import { andBranch } from "./branch";
import { ReportReadError, whole, type ReportScope } from "./report-reads";

export interface ProductSales {
  readonly productUid: string;
  readonly name: string;
  readonly qty: number;
  readonly total: number;
  readonly profit: number;
  /** Sold on invoices without header tax: their totals hold the tax when the shop's prices do. */
  readonly taxInside: boolean;
}

export interface StaffSales {
  readonly staffUid: string;
  readonly name: string;
  readonly sales: number;
  readonly invoiceCount: number;
  readonly discounts: number;
  readonly returns: number;
  readonly guardMoments: number;
}

function quantity(row: Row, what: string): number {
  const value = row.qty;
  if (typeof value === "number" && Number.isFinite(value)) return Math.round(value * 1000) / 1000;
  throw new ReportReadError(`${what}: qty is not a number (${JSON.stringify(value) ?? "missing"})`);
}

const text = (value: unknown) => (typeof value === "string" ? value : "");
const LIVE_INVOICE = `i."tenant_id" = ? AND ${countedInvoice("i")} AND i."sold_at" >= ? AND i."sold_at" < ?`;

/**
 * Quantity, total and profit per product (a line without product by its name), most sold first. Returns made
 * in the period are taken off, as the profit and loss takes them: the returned share of the line sold.
 */
export async function productSales(db: StatementDriver, scope: ReportScope): Promise<ProductSales[]> {
  const branch = andBranch("i", scope.branchUid);
  const returned = andBranch("r", scope.branchUid);
  const share = (column: string) => `CAST(ROUND(it.${quoteName(column)} * ri."qty" / it."qty") AS INTEGER)`;
  const rows = await db.all(
    `WITH "lines" AS (SELECT it."product_uid", it."product_name", it."qty", it."total", it."profit", (i."tax_amount" = 0) AS "tax_inside" ` +
      `FROM "invoice_items" it JOIN "invoices" i ON i."uid" = it."invoice_uid" AND i."tenant_id" = it."tenant_id" ` +
      `WHERE ${LIVE_INVOICE}${branch.sql} AND it."deleted_at" IS NULL ` +
      `UNION ALL SELECT it."product_uid", it."product_name", -ri."qty", -${share("total")}, -${share("profit")}, (i."tax_amount" = 0) ` +
      `FROM "return_items" ri JOIN "returns" r ON r."uid" = ri."return_uid" AND r."tenant_id" = ri."tenant_id" ` +
      `JOIN "invoice_items" it ON it."uid" = ri."invoice_item_uid" AND it."tenant_id" = ri."tenant_id" ` +
      `JOIN "invoices" i ON i."uid" = r."invoice_uid" AND i."tenant_id" = r."tenant_id" AND ${countedInvoice("i")} ` +
      `WHERE r."tenant_id" = ? AND r."deleted_at" IS NULL AND ri."deleted_at" IS NULL AND it."qty" > 0 ` +
      `AND r."created_at" >= ? AND r."created_at" < ?${returned.sql}) ` +
      `SELECT COALESCE("product_uid", '') AS "product_uid", MAX("product_name") AS "name", SUM("qty") AS "qty", ` +
      `SUM("total") AS "total", SUM("profit") AS "profit", "tax_inside" FROM "lines" ` +
      `GROUP BY 1, CASE WHEN "product_uid" IS NULL THEN "product_name" END, 6 ORDER BY 3 DESC, 4 DESC, 1`,
    [scope.tenantId, scope.from, scope.to, ...branch.args, scope.tenantId, scope.from, scope.to, ...returned.args],
  );
  return rows.map((row) => {
    const what = `sales of product ${text(row.product_uid) || text(row.name)}`;
    return {
      productUid: text(row.product_uid),
      name: text(row.name),
      qty: quantity(row, what),
      total: whole(row, "total", what),
      profit: whole(row, "profit", what),
      taxInside: row.tax_inside === 1,
    };
  });
}

/** Per staff member: sales, invoices and discounts given, refunds made and guard moments recorded. */
export async function staffSales(db: StatementDriver, scope: ReportScope): Promise<StaffSales[]> {
  const sold = andBranch("i", scope.branchUid);
  const returned = andBranch("r", scope.branchUid);
  const watched = andBranch("e", scope.branchUid);
  const rows = await db.all(
    `WITH "sold" AS (SELECT i."staff_uid" AS "staff", SUM(i."total") AS "sales", COUNT(*) AS "invoices", ` +
      `SUM(i."discount_amount") + COALESCE(SUM((SELECT SUM(it."discount") FROM "invoice_items" it WHERE it."invoice_uid" = i."uid" ` +
      `AND it."tenant_id" = i."tenant_id" AND it."deleted_at" IS NULL)), 0) AS "discounts" ` +
      `FROM "invoices" i WHERE ${LIVE_INVOICE}${sold.sql} GROUP BY 1), ` +
      `"refunded" AS (SELECT r."staff_uid" AS "staff", SUM(r."total") AS "returns" FROM "returns" r JOIN "invoices" i ` +
      `ON i."uid" = r."invoice_uid" AND i."tenant_id" = r."tenant_id" AND ${countedInvoice("i")} ` +
      `WHERE r."tenant_id" = ? AND r."deleted_at" IS NULL AND r."created_at" >= ? AND r."created_at" < ?${returned.sql} GROUP BY 1), ` +
      `"guarded" AS (SELECT e."staff_uid" AS "staff", COUNT(*) AS "moments" FROM "till_events" e ` +
      `WHERE e."tenant_id" = ? AND e."occurred_at" >= ? AND e."occurred_at" < ?${watched.sql} GROUP BY 1), ` +
      `"people" AS (SELECT "staff" FROM "sold" UNION SELECT "staff" FROM "refunded" UNION SELECT "staff" FROM "guarded") ` +
      `SELECT COALESCE(p."staff", '') AS "staff_uid", COALESCE(u."name", '') AS "name", COALESCE(s."sales", 0) AS "sales", ` +
      `COALESCE(s."invoices", 0) AS "invoices", COALESCE(s."discounts", 0) AS "discounts", COALESCE(f."returns", 0) AS "returns", ` +
      `COALESCE(g."moments", 0) AS "moments" FROM "people" p LEFT JOIN "sold" s ON s."staff" IS p."staff" ` +
      `LEFT JOIN "refunded" f ON f."staff" IS p."staff" LEFT JOIN "guarded" g ON g."staff" IS p."staff" ` +
      `LEFT JOIN "staff_users" u ON u."uid" = p."staff" AND u."tenant_id" = ? ORDER BY 3 DESC, 1`,
    [
      scope.tenantId, scope.from, scope.to, ...sold.args,
      scope.tenantId, scope.from, scope.to, ...returned.args,
      scope.tenantId, scope.from, scope.to, ...watched.args,
      scope.tenantId,
    ],
  );
  return rows.map((row) => {
    const what = `sales of staff member ${text(row.staff_uid)}`;
    return {
      staffUid: text(row.staff_uid),
      name: text(row.name),
      sales: whole(row, "sales", what),
      invoiceCount: whole(row, "invoices", what),
      discounts: whole(row, "discounts", what),
      returns: whole(row, "returns", what),
      guardMoments: whole(row, "moments", what),
    };
  });
}
