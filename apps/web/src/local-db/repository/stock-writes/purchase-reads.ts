// What the purchases screen reads: orders with their state and lines, deliveries, products to order, and a
// supplier's price history and ledger.
import type { Row, StatementDriver } from "../../statement-driver";
import { COUNT_ALL, counted, type Counted } from "../counted";
import { containsPattern } from "../search";
import { placeholders, selectColumns } from "../sql";
import { type OrderState, orderState, orderStatus } from "./purchase-orders";
import { uncoveredValue } from "./supplier-balances";
import { baseUnitCost } from "./weighted-cost";
import { uidTail } from "./write-context";

type OrderLine = Row & { uid: string; product_uid: string; unit_uid: string | null; qty_ordered: number; qty_received: number; unit_cost: number };
export type OrderListing = Row & { uid: string; supplier_name: string | null; state: OrderState };

async function linesOf(driver: StatementDriver, tenantId: string, orderUid: string): Promise<OrderLine[]> {
  return driver.all(
    `SELECT ${selectColumns("purchase_order_items", "i")}, COALESCE(p."name_ar", '') AS "name_ar", p."name_en" AS "name_en", ` +
      `COALESCE(p."cost_price", 0) AS "product_cost", u."unit_name" AS "unit_name", u."price_cost" AS "unit_cost_now", ` +
      `u."price_retail" AS "unit_retail" FROM "purchase_order_items" AS i ` +
      `LEFT JOIN "products" AS p ON p."tenant_id" = i."tenant_id" AND p."uid" = i."product_uid" ` +
      `LEFT JOIN "product_units" AS u ON u."tenant_id" = i."tenant_id" AND u."uid" = i."unit_uid" ` +
      `WHERE i."tenant_id" = ? AND i."deleted_at" IS NULL AND i."po_uid" = ? ORDER BY i."uid"`,
    [tenantId, orderUid],
  );
}

/** Orders newest first, with the supplier's name and the state the user sees; state filters on it. The first `limit`, and how many match. */
export async function listPurchaseOrders(
  driver: StatementDriver,
  tenantId: string,
  { search = "", supplierUid = null as string | null, limit = 200, state = null as OrderState | null, uid = null as string | null } = {},
): Promise<{ readonly orders: OrderListing[]; readonly total: number }> {
  const pattern = containsPattern(search.trim());
  const lineCount = (condition: string) =>
    `(SELECT COUNT(*) FROM "purchase_order_items" AS i WHERE i."tenant_id" = o."tenant_id" AND i."po_uid" = o."uid" ` +
    `AND i."deleted_at" IS NULL${condition})`;
  const orders = await driver.all<Row & { uid: string; status: string; supplier_name: string | null; line_count: number; started: number; open: number }>(
    `SELECT ${selectColumns("purchase_orders", "o")}, s."name" AS "supplier_name", ${lineCount("")} AS "line_count", ` +
      `${lineCount(` AND i."qty_received" <> 0`)} AS "started", ${lineCount(` AND ROUND(i."qty_ordered" - i."qty_received", 3) > 0`)} AS "open" ` +
      `FROM "purchase_orders" AS o ` +
      `LEFT JOIN "suppliers" AS s ON s."tenant_id" = o."tenant_id" AND s."uid" = o."supplier_uid" ` +
      `WHERE o."tenant_id" = ? AND o."deleted_at" IS NULL AND (? IS NULL OR o."supplier_uid" = ?) AND (? IS NULL OR o."uid" = ?) ` +
      `AND (o."order_number" LIKE ? ESCAPE '\\' OR COALESCE(s."name", '') LIKE ? ESCAPE '\\') ` +
      `ORDER BY o."order_date" DESC, o."uid" DESC`,
    [tenantId, supplierUid, supplierUid, uid, uid, pattern, pattern],
  );
  const listed = orders.map(({ line_count, started, open, ...order }) => ({
    ...order,
    state: orderState(orderStatus(order.status), { count: line_count, started, open }),
  }));
  const matching = listed.filter((order) => state === null || order.state === state);
  return { orders: matching.slice(0, Math.max(0, limit)), total: matching.length };
}

/** One order with its supplier's name, state and lines (with the products' cost figures now), or null. */
export async function getPurchaseOrder(
  driver: StatementDriver,
  tenantId: string,
  uid: string,
): Promise<(OrderListing & { lines: OrderLine[] }) | null> {
  const [order] = (await listPurchaseOrders(driver, tenantId, { uid })).orders;
  if (!order) return null;
  return { ...order, lines: await linesOf(driver, tenantId, uid) };
}

/** Deliveries newest first, with the order number, the supplier and their value: the first `limit`, and how many match. */
export async function listReceipts(
  driver: StatementDriver,
  tenantId: string,
  { search = "", supplierUid = null as string | null, limit = 200 } = {},
): Promise<Counted> {
  const pattern = containsPattern(search.trim());
  const rows = await driver.all(
    `SELECT ${selectColumns("purchase_receipts", "r")}, ${COUNT_ALL}, o."order_number" AS "order_number", s."name" AS "supplier_name", ` +
      `(SELECT TOTAL(i."total") FROM "purchase_receipt_items" AS i WHERE i."tenant_id" = r."tenant_id" AND i."receipt_uid" = r."uid" ` +
      `AND i."deleted_at" IS NULL) AS "total" FROM "purchase_receipts" AS r ` +
      `LEFT JOIN "purchase_orders" AS o ON o."tenant_id" = r."tenant_id" AND o."uid" = r."purchase_order_uid" ` +
      `LEFT JOIN "suppliers" AS s ON s."tenant_id" = r."tenant_id" AND s."uid" = r."supplier_uid" ` +
      `WHERE r."tenant_id" = ? AND r."deleted_at" IS NULL AND (? IS NULL OR r."supplier_uid" = ?) ` +
      `AND (COALESCE(r."supplier_invoice_number", '') LIKE ? ESCAPE '\\' OR COALESCE(o."order_number", '') LIKE ? ESCAPE '\\' ` +
      `OR COALESCE(s."name", '') LIKE ? ESCAPE '\\') ORDER BY r."received_at" DESC, r."uid" DESC LIMIT ?`,
    [tenantId, supplierUid, supplierUid, pattern, pattern, pattern, limit],
  );
  return counted(rows);
}

export type PurchasableProduct = Row & { uid: string; name_ar: string; units: Row[] };

/**
 * Active products whose barcode or SKU is the text, whose names or SKU contain it (wildcards taken literally),
 * or one of whose units has it as barcode; by Arabic name, each with its units, base unit first.
 */
export async function searchPurchasableProducts(driver: StatementDriver, tenantId: string, text: string, limit = 25): Promise<PurchasableProduct[]> {
  const trimmed = text.trim();
  const pattern = containsPattern(trimmed);
  const products = await driver.all<Row & { uid: string; name_ar: string }>(
    `SELECT ${selectColumns("products", "p")} FROM "products" AS p WHERE p."tenant_id" = ? AND p."deleted_at" IS NULL AND p."is_active" = 1 ` +
      `AND (p."barcode" = ? OR p."sku" = ? OR p."name_ar" LIKE ? ESCAPE '\\' OR p."name_en" LIKE ? ESCAPE '\\' OR p."sku" LIKE ? ESCAPE '\\' ` +
      `OR EXISTS (SELECT 1 FROM "product_units" AS u WHERE u."tenant_id" = p."tenant_id" AND u."product_uid" = p."uid" ` +
      `AND u."deleted_at" IS NULL AND u."barcode" = ?)) ORDER BY p."name_ar", p."uid" LIMIT ?`,
    [tenantId, trimmed, trimmed, pattern, pattern, pattern, trimmed, limit],
  );
  if (products.length === 0) return [];
  const units = await driver.all<Row & { product_uid: string }>(
    `SELECT ${selectColumns("product_units")} FROM "product_units" WHERE "tenant_id" = ? AND "deleted_at" IS NULL ` +
      `AND "product_uid" IN (${placeholders(products.length)}) ORDER BY "is_base_unit" DESC, "conversion_factor", "uid"`,
    [tenantId, ...products.map((p) => p.uid)],
  );
  return products.map((product) => ({ ...product, units: units.filter((u) => u.product_uid === product.uid) }));
}

/** Per product, the supplier's last 5 receipt lines, newest first, with the cost of one base unit. */
export async function getSupplierPriceHistory(driver: StatementDriver, tenantId: string, supplierUid: string, productUid?: string): Promise<Row[]> {
  const rows = await driver.all<Row & { unit_cost: number; conversion_factor: number }>(
    `SELECT * FROM (SELECT i."product_uid" AS "product_uid", COALESCE(p."name_ar", '') AS "name_ar", i."unit_uid" AS "unit_uid", ` +
      `i."conversion_factor" AS "conversion_factor", i."unit_cost" AS "unit_cost", i."qty_received" AS "qty_received", ` +
      `r."received_at" AS "received_at", ROW_NUMBER() OVER (PARTITION BY i."product_uid" ORDER BY r."received_at" DESC, i."uid" DESC) AS "n" ` +
      `FROM "purchase_receipt_items" AS i JOIN "purchase_receipts" AS r ON r."tenant_id" = i."tenant_id" AND r."uid" = i."receipt_uid" ` +
      `LEFT JOIN "products" AS p ON p."tenant_id" = i."tenant_id" AND p."uid" = i."product_uid" ` +
      `WHERE i."tenant_id" = ? AND r."supplier_uid" = ? AND i."deleted_at" IS NULL AND r."deleted_at" IS NULL ` +
      `AND (? IS NULL OR i."product_uid" = ?)) WHERE "n" <= 5 ORDER BY "name_ar", "product_uid", "n"`,
    [tenantId, supplierUid, productUid ?? null, productUid ?? null],
  );
  return rows.map(({ n: _n, ...row }) => ({ ...row, base_unit_cost: baseUnitCost(row.unit_cost, row.conversion_factor > 0 ? row.conversion_factor : 1) }));
}

export interface LedgerEntry {
  kind: "receipt" | "delivery" | "payment" | "opening" | "return";
  at: string;
  uid: string;
  reference: string | null;
  invoiceNumber: string | null;
  /** Minor units; what the shop owes grows with positive entries. */
  amount: number;
}

/** The supplier's account, newest first (by time, then uid), at most limit entries. */
export async function supplierLedger(driver: StatementDriver, tenantId: string, supplierUid: string, limit = 50): Promise<LedgerEntry[]> {
  const [receipts, uncovered, vouchers, returns] = await Promise.all([
    driver.all<{ uid: string; at: string; reference: string | null; invoice: string | null; amount: number }>(
      `SELECT r."uid" AS "uid", r."received_at" AS "at", o."order_number" AS "reference", r."supplier_invoice_number" AS "invoice", ` +
        `(SELECT TOTAL(i."total") FROM "purchase_receipt_items" AS i WHERE i."tenant_id" = r."tenant_id" AND i."receipt_uid" = r."uid" AND i."deleted_at" IS NULL) AS "amount" ` +
        `FROM "purchase_receipts" AS r JOIN "purchase_orders" AS o ON o."tenant_id" = r."tenant_id" AND o."uid" = r."purchase_order_uid" ` +
        `WHERE r."tenant_id" = ? AND r."supplier_uid" = ? AND r."deleted_at" IS NULL AND o."deleted_at" IS NULL AND o."status" IS NOT 'canceled'`,
      [tenantId, supplierUid],
    ),
    driver.all<{ uid: string; at: string; reference: string; qty_received: number; covered: number; unit_cost: number }>(
      `SELECT * FROM (SELECT o."uid" AS "uid", COALESCE(o."received_at", o."order_date") AS "at", o."order_number" AS "reference", ` +
        `i."qty_received" AS "qty_received", (SELECT TOTAL(r."qty_received") FROM "purchase_receipt_items" AS r WHERE r."tenant_id" = i."tenant_id" ` +
        `AND r."purchase_order_item_uid" = i."uid" AND r."deleted_at" IS NULL) AS "covered", i."unit_cost" AS "unit_cost" ` +
        `FROM "purchase_order_items" AS i JOIN "purchase_orders" AS o ON o."tenant_id" = i."tenant_id" AND o."uid" = i."po_uid" ` +
        `WHERE i."tenant_id" = ? AND o."supplier_uid" = ? AND i."deleted_at" IS NULL AND o."deleted_at" IS NULL AND o."status" IS NOT 'canceled')`,
      [tenantId, supplierUid],
    ),
    driver.all<{ uid: string; at: string; reference: string; category: string; amount: number }>(
      `SELECT "uid", "created_at" AS "at", "voucher_number" AS "reference", "category", "amount" FROM "vouchers" WHERE "tenant_id" = ? ` +
        `AND "party_type" = 'supplier' AND "party_uid" = ? AND "deleted_at" IS NULL AND "category" IN ('supplier_opening', 'supplier_payment')`,
      [tenantId, supplierUid],
    ),
    driver.all<{ uid: string; at: string; amount: number }>(
      `SELECT "uid", "returned_at" AS "at", "total" AS "amount" FROM "supplier_returns" WHERE "tenant_id" = ? AND "supplier_uid" = ? AND "deleted_at" IS NULL`,
      [tenantId, supplierUid],
    ),
  ]);
  const deliveries = new Map<string, LedgerEntry>();
  for (const row of uncovered) {
    const entry = deliveries.get(row.uid) ?? { kind: "delivery" as const, at: row.at, uid: row.uid, reference: row.reference, invoiceNumber: null, amount: 0 };
    entry.amount += uncoveredValue(row.qty_received, row.covered, row.unit_cost);
    deliveries.set(row.uid, entry);
  }
  const entries: LedgerEntry[] = [
    ...receipts.map((r) => ({ kind: "receipt" as const, at: r.at, uid: r.uid, reference: r.reference, invoiceNumber: r.invoice, amount: r.amount })),
    ...[...deliveries.values()].filter((d) => d.amount !== 0),
    ...vouchers.map((v) => ({
      kind: v.category === "supplier_opening" ? ("opening" as const) : ("payment" as const),
      at: v.at,
      uid: v.uid,
      reference: v.reference,
      invoiceNumber: null,
      amount: v.category === "supplier_opening" ? v.amount : -v.amount,
    })),
    ...returns.map((r) => ({ kind: "return" as const, at: r.at, uid: r.uid, reference: `RET-${uidTail(r.uid)}`, invoiceNumber: null, amount: -r.amount })),
  ];
  entries.sort((a, b) => (a.at !== b.at ? (a.at < b.at ? 1 : -1) : a.uid < b.uid ? 1 : a.uid > b.uid ? -1 : 0));
  return entries.slice(0, Math.max(0, limit));
}
