// The shop repository: one object bound to a shop database, its shop and this
// device, through which the till reads its catalogue, stock and sales and keeps
// its device-local state. Every read is scoped to the shop and skips soft-deleted rows.
import { readMeta, writeMeta } from "../meta";
import type { Row, StatementDriver } from "../statement-driver";
import { batchBalancesMany, type BatchBalance, type ExpiredBatch, expiredBatches } from "./batches";
import { localDate } from "../../common/local-date";
import { resolveDeviceBranch } from "./branch";
import { recordExpense, type ExpenseRequest } from "./expenses";
import { compositeUids, getProduct, listCategories, listProductUnits } from "./catalogue";
import { listInvoiceLines, listRecentInvoices, recountCouponRedemptions } from "./invoices";
import { clearOutbox, countOutbox, listOutbox } from "./outbox";
import { composableQtyMany } from "./recipe";
import { recordSale } from "./record-sale";
import type { SaleRequest, SaleResult } from "./sale-request";
import type { OutboxRow, ProductRow } from "./rows";
import { searchProducts, type ProductMatch, type SearchOptions } from "./search";
import { ledgerStockMany } from "./stock";

export interface ShopRepository {
  readonly tenantId: string;
  readonly deviceId: string;
  listCategories(options?: { includeInactive?: boolean }): Promise<Row[]>;
  getProduct(uid: string): Promise<ProductRow | null>;
  listProductUnits(productUid: string): Promise<Row[]>;
  searchProducts(text: string, options?: SearchOptions): Promise<ProductMatch[]>;
  /** The branch this device reads stock from and sells from. */
  deviceBranch(): Promise<string>;
  /** The product's own ledger in this device's branch, 0 without entries; a composite answers its own ledger too. */
  getStockOnHand(productUid: string): Promise<number>;
  /** Stock by uid; a composite gets the whole units its components allow. */
  getStockOnHandMany(productUids: readonly string[]): Promise<Map<string, number>>;
  /** The product's live batches with their stock, first expiring first; the device's branch unless one is named. */
  getBatchBalances(productUid: string, branch?: string): Promise<BatchBalance[]>;
  getExpiredStockMany(productUids: readonly string[], today?: string): Promise<Map<string, ExpiredBatch[]>>;
  /** Posts a paid sale in one transaction: the invoice, its items, stock, payments and extras, each with its event. */
  recordSale(sale: SaleRequest): Promise<SaleResult>;
  /** Records an expense with its outbox event, in one transaction. */
  recordExpense(expense: ExpenseRequest): Promise<{ uid: string }>;
  listRecentInvoices(limit?: number): Promise<Row[]>;
  listInvoiceItems(invoiceUid: string): Promise<Row[]>;
  listInvoicePayments(invoiceUid: string): Promise<Row[]>;
  recountCouponRedemptions(couponUids?: readonly string[]): Promise<number>;
  getMeta(key: string): Promise<string | null>;
  setMeta(key: string, value: string): Promise<void>;
  listOutbox(limit?: number): Promise<OutboxRow[]>;
  countOutbox(): Promise<number>;
  clearOutbox(uids: readonly string[]): Promise<number>;
}

export function createShopRepository(
  driver: StatementDriver,
  { tenantId, deviceId }: { tenantId: string; deviceId: string },
): ShopRepository {
  const deviceBranch = () => resolveDeviceBranch(driver, tenantId, deviceId);
  const lastBranch: { value?: string } = {};

  return {
    tenantId,
    deviceId,
    listCategories: ({ includeInactive = false } = {}) => listCategories(driver, tenantId, includeInactive),
    getProduct: (uid) => getProduct(driver, tenantId, uid),
    listProductUnits: (productUid) => listProductUnits(driver, tenantId, productUid),
    searchProducts: (text, options) => searchProducts(driver, tenantId, text, options),
    deviceBranch,
    async getStockOnHand(productUid) {
      const stock = await ledgerStockMany(driver, tenantId, await deviceBranch(), [productUid]);
      return stock.get(productUid) ?? 0;
    },
    async getStockOnHandMany(productUids) {
      // Reads go together where they need nothing of each other: the branch with the composites, then the
      // ledger with the recipes.
      const [branch, composites] = await Promise.all([deviceBranch(), compositeUids(driver, tenantId, [...new Set(productUids)])]);
      const ledgerStock = (uids: readonly string[]) => ledgerStockMany(driver, tenantId, branch, uids);
      const [stock, composed] = await Promise.all([
        ledgerStock(productUids),
        composites.length === 0 ? new Map<string, number>() : composableQtyMany(driver, tenantId, composites, ledgerStock),
      ]);
      for (const [uid, qty] of composed) stock.set(uid, qty);
      return stock;
    },
    async getBatchBalances(productUid, branch) {
      const balances = await batchBalancesMany(driver, tenantId, branch ?? (await deviceBranch()), [productUid]);
      return balances.get(productUid) ?? [];
    },
    async getExpiredStockMany(productUids, today = localDate()) {
      return expiredBatches(await batchBalancesMany(driver, tenantId, await deviceBranch(), productUids), today);
    },
    recordSale: (sale) => recordSale(driver, { tenantId, deviceId, lastBranch }, sale),
    recordExpense: (expense) => recordExpense(driver, { tenantId, deviceId }, expense),
    listRecentInvoices: (limit) => listRecentInvoices(driver, tenantId, limit),
    listInvoiceItems: (invoiceUid) => listInvoiceLines(driver, tenantId, "invoice_items", invoiceUid),
    listInvoicePayments: (invoiceUid) => listInvoiceLines(driver, tenantId, "invoice_payments", invoiceUid),
    recountCouponRedemptions: (couponUids) => recountCouponRedemptions(driver, tenantId, couponUids),
    getMeta: (key) => readMeta(driver, key),
    setMeta: (key, value) => writeMeta(driver, key, value),
    listOutbox: (limit) => listOutbox(driver, limit),
    countOutbox: () => countOutbox(driver),
    clearOutbox: (uids) => clearOutbox(driver, uids),
  };
}
