// The purchasing and stock repositories: the operations of this folder bound to one shop database and the
// till's context, as the domain controllers use them.
import type { Currency } from "../../../common/money";
import type { StatementDriver } from "../../statement-driver";
import { batchBalancesMany } from "../batches";
import { resolveDeviceBranch } from "../branch";
import { listCategories, listProductUnits } from "../catalogue";
import { searchProducts, searchProductsCounted, type SearchOptions } from "../search";
import { ledgerStockMany } from "../stock";
import { countBatchOverview, getExpiryWindowDays, listBatchOverview, listExpiringStock, type OverviewQuery } from "./batch-overview";
import { adjustStock, listMovements, openBatch, updateBatch, writeOffBatch } from "./batch-writes";
import { getPurchaseOrder, getSupplierPriceHistory, listPurchaseOrders, listReceipts, searchPurchasableProducts, supplierLedger } from "./purchase-reads";
import { cancelPurchaseOrder, createPurchaseOrder, markOrdered } from "./purchase-orders";
import { receivePo } from "./receive-po";
import { listReturnableLines, postSupplierReturn } from "./supplier-returns";
import { archiveSupplier, getSupplier, listSuppliers, recordSupplierPayment, saveSupplier } from "./suppliers";
import {
  cancelStocktake,
  getStocktakeCount,
  listStocktakeLines,
  listStocktakes,
  postStocktake,
  resolveStocktakeScan,
  setCountedQty,
  startStocktake,
} from "./stocktakes";
import type { WriteContext } from "./write-context";

type Tail<F> = F extends (driver: StatementDriver, context: never, ...rest: infer R) => infer A ? (...rest: R) => A : never;

export type PurchasingContext = WriteContext & { currency: Currency };

export function createPurchasingRepository(driver: StatementDriver, context: PurchasingContext) {
  const { tenantId } = context;
  return {
    listSuppliers: (options?: Parameters<typeof listSuppliers>[2]) => listSuppliers(driver, tenantId, options),
    getSupplier: (uid: string) => getSupplier(driver, tenantId, uid),
    saveSupplier: ((input) => saveSupplier(driver, context, input)) as Tail<typeof saveSupplier>,
    archiveSupplier: (uid: string) => archiveSupplier(driver, context, uid),
    supplierLedger: (uid: string, limit?: number) => supplierLedger(driver, tenantId, uid, limit),
    getSupplierPriceHistory: (supplierUid: string, productUid?: string) => getSupplierPriceHistory(driver, tenantId, supplierUid, productUid),
    recordSupplierPayment: ((payment) => recordSupplierPayment(driver, context, payment)) as Tail<typeof recordSupplierPayment>,
    listPurchaseOrders: (options?: Parameters<typeof listPurchaseOrders>[2]) => listPurchaseOrders(driver, tenantId, options),
    getPurchaseOrder: (uid: string) => getPurchaseOrder(driver, tenantId, uid),
    createPurchaseOrder: ((request) => createPurchaseOrder(driver, context, request)) as Tail<typeof createPurchaseOrder>,
    markOrdered: (uid: string) => markOrdered(driver, context, uid),
    cancelPurchaseOrder: (uid: string) => cancelPurchaseOrder(driver, context, uid),
    searchPurchasableProducts: (text: string, limit?: number) => searchPurchasableProducts(driver, tenantId, text, limit),
    receivePo: ((poUid, entries, details) => receivePo(driver, context, poUid, entries, details)) as Tail<typeof receivePo>,
    listReceipts: (options?: Parameters<typeof listReceipts>[2]) => listReceipts(driver, tenantId, options),
    listReturnableLines: (supplierUid: string) => listReturnableLines(driver, tenantId, supplierUid),
    postSupplierReturn: ((request) => postSupplierReturn(driver, context, request)) as Tail<typeof postSupplierReturn>,
  };
}

export type PurchasingRepository = ReturnType<typeof createPurchasingRepository>;

export function createStockRepository(driver: StatementDriver, context: WriteContext) {
  const { tenantId } = context;
  const branch = () => resolveDeviceBranch(driver, tenantId, context.deviceId);
  return {
    /** Products matching the text with their stock at this till's branch. */
    /** The on-hand quantity of the first `limit` products the text finds, and how many it finds in all. */
    async stockOf(text: string, limit = 100) {
      const { matches, total } = await searchProductsCounted(driver, tenantId, text, { limit });
      const stock = await ledgerStockMany(driver, tenantId, await branch(), matches.map((h) => h.product.uid));
      return { rows: matches.map((h) => ({ product: h.product, qty: stock.get(h.product.uid) ?? 0 })), total };
    },
    listCategories: () => listCategories(driver, tenantId),
    searchProducts: (text: string, options?: SearchOptions) => searchProducts(driver, tenantId, text, options),
    listProductUnits: (productUid: string) => listProductUnits(driver, tenantId, productUid),
    async listProductBatches(productUid: string) {
      return (await batchBalancesMany(driver, tenantId, await branch(), [productUid])).get(productUid) ?? [];
    },
    getExpiryWindowDays: () => getExpiryWindowDays(driver, tenantId),
    /** Batches holding stock that expire within the window (the shop's, unless given), expired ones first. */
    async listExpiringStock({ windowDays, today }: { windowDays?: number; today?: string } = {}) {
      const [days, at] = await Promise.all([windowDays ?? getExpiryWindowDays(driver, tenantId), branch()]);
      return listExpiringStock(driver, tenantId, at, { windowDays: days, today });
    },
    listBatchOverview: async (query?: OverviewQuery) => listBatchOverview(driver, tenantId, await branch(), query),
    countBatchOverview: (query?: Pick<OverviewQuery, "text">) => countBatchOverview(driver, tenantId, query),
    adjustStock: ((request) => adjustStock(driver, context, request)) as Tail<typeof adjustStock>,
    openBatch: ((request) => openBatch(driver, context, request)) as Tail<typeof openBatch>,
    updateBatch: ((uid, change) => updateBatch(driver, context, uid, change)) as Tail<typeof updateBatch>,
    writeOffBatch: ((uid, note) => writeOffBatch(driver, context, uid, note)) as Tail<typeof writeOffBatch>,
    listMovements: async (productUid: string, limit = 100) => listMovements(driver, tenantId, await branch(), { productUid, limit }),
    listRecentMovements: async (limit = 50) => listMovements(driver, tenantId, await branch(), { limit }),
    listStocktakes: (limit?: number) => listStocktakes(driver, tenantId, limit),
    startStocktake: ((request) => startStocktake(driver, context, request)) as Tail<typeof startStocktake>,
    listStocktakeLines: (sessionUid: string) => listStocktakeLines(driver, tenantId, sessionUid),
    getStocktakeCount: (lineUid: string) => getStocktakeCount(driver, tenantId, lineUid),
    resolveStocktakeScan: (sessionUid: string, text: string) => resolveStocktakeScan(driver, tenantId, sessionUid, text),
    setCountedQty: ((lineUid, qty, options) => setCountedQty(driver, context, lineUid, qty, options)) as Tail<typeof setCountedQty>,
    postStocktake: (sessionUid: string) => postStocktake(driver, context, sessionUid),
    cancelStocktake: (sessionUid: string) => cancelStocktake(driver, context, sessionUid),
  };
}

export type StockRepository = ReturnType<typeof createStockRepository>;
