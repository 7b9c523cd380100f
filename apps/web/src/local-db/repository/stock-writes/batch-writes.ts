// Stock changed by hand: adjustments, goods put into a batch, batches corrected or written off at expiry.
// Each is one transaction writing movements with their outbox events.
import { isCalendarDay, localDate } from "../../../common/local-date";
import { roundQuantity } from "../../../common/quantity";
import type { Row, StatementDriver } from "../../statement-driver";
import { batchBalancesMany } from "../batches";
import { branchTest, resolveDeviceBranch } from "../branch";
import { COUNT_ALL, counted, type Counted } from "../counted";
import { countedLedger } from "../ledger";
import { selectColumns } from "../sql";
import { type RowValues, WriteList } from "../write-list";
import { batchNumberOf, datedBatchNumber } from "./batch-rules";
import { BatchRefusedError, RecipeRefusedError, StockAdjustmentError } from "./stock-errors";
import { type Movement, movementRow } from "./movement-row";
import { blankToNull, writeTools, type WriteContext } from "./write-context";

export type { Movement };

const readProduct = (tx: StatementDriver, tenantId: string, uid: string) =>
  tx.get<{ uid: string; kind: string }>(`SELECT "uid", "kind" FROM "products" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`, [tenantId, uid]);

const readBatch = (tx: StatementDriver, tenantId: string, uid: string) =>
  tx.get<Row & { uid: string; product_uid: string; batch_number: string; expiry_date: string | null }>(
    `SELECT ${selectColumns("product_batches")} FROM "product_batches" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`,
    [tenantId, uid],
  );

export interface AdjustRequest {
  readonly productUid: string;
  readonly unitUid?: string | null;
  readonly qtyDelta: number;
  readonly reason: string;
  readonly refType?: string | null;
  readonly refUid?: string | null;
  readonly notes?: string | null;
  readonly batchUid?: string | null;
}

/** A movement of the given delta; the delta is rounded to 3 decimals before it is judged, so 0.0004 is refused. */
export async function adjustStock(driver: StatementDriver, context: WriteContext, request: AdjustRequest): Promise<Movement> {
  const qtyDelta = Number.isFinite(request.qtyDelta) ? roundQuantity(request.qtyDelta) : 0;
  if (qtyDelta === 0) throw new StockAdjustmentError();
  const reason = blankToNull(request.reason);
  if (reason === null) throw new StockAdjustmentError();
  const { at, newId } = writeTools(context);
  const { tenantId } = context;
  return driver.transaction(async (tx) => {
    const [branch, product, batch] = await Promise.all([
      resolveDeviceBranch(tx, tenantId, context.deviceId),
      readProduct(tx, tenantId, request.productUid),
      request.batchUid ? readBatch(tx, tenantId, request.batchUid) : Promise.resolve(undefined),
    ]);
    if (!product) throw new BatchRefusedError("unknown_product");
    if (product.kind === "composite") throw new RecipeRefusedError();
    if (request.batchUid && !batch) throw new BatchRefusedError("unknown_batch");
    if (batch && batch.product_uid !== product.uid) throw new BatchRefusedError("batch_wrong_product");
    const movement = movementRow(context, at, branch, newId(), { ...request, reason, qtyDelta });
    const writes = new WriteList(newId, at);
    writes.insert("stock_movements", movement);
    await writes.send(tx);
    return movement;
  });
}

/** The product's stock at the branch that sits in no batch. */
async function unbatchedStock(tx: StatementDriver, tenantId: string, branch: string, productUid: string): Promise<number> {
  const ledger = countedLedger(tenantId, branch, [productUid]);
  const row = await tx.get<{ qty: number }>(`${ledger.sql} SELECT TOTAL("qty") AS "qty" FROM "counted" WHERE "batch_uid" IS NULL`, ledger.params);
  return roundQuantity(row?.qty ?? 0);
}

export interface OpenBatchRequest {
  readonly productUid: string;
  readonly unitUid?: string | null;
  readonly qty: number;
  readonly batchNumber?: string | null;
  readonly expiryDate?: string | null;
  readonly fromUnbatchedStock?: boolean;
  readonly notes?: string | null;
}

/** Puts goods on a batch, joining a live batch of the same number and expiry; from stock without batch when asked. */
export async function openBatch(
  driver: StatementDriver,
  context: WriteContext,
  request: OpenBatchRequest,
): Promise<{ batchUid: string; joinedExisting: boolean; movementUid: string }> {
  const given = blankToNull(request.batchNumber);
  const givenNumber = given === null ? null : batchNumberOf(given);
  if (given !== null && givenNumber === null) throw new BatchRefusedError("invalid_batch_number");
  const expiry = blankToNull(request.expiryDate);
  if (expiry !== null && !isCalendarDay(expiry)) throw new BatchRefusedError("invalid_expiry");
  const qty = Number.isFinite(request.qty) ? roundQuantity(request.qty) : 0;
  if (!(qty > 0)) throw new BatchRefusedError("invalid_qty");
  const { now, at, newId } = writeTools(context);
  const { tenantId } = context;
  const number = givenNumber ?? datedBatchNumber(localDate(now));
  return driver.transaction(async (tx) => {
    const [branch, product, existing] = await Promise.all([
      resolveDeviceBranch(tx, tenantId, context.deviceId),
      readProduct(tx, tenantId, request.productUid),
      tx.get<{ uid: string }>(
        `SELECT "uid" FROM "product_batches" WHERE "tenant_id" = ? AND "product_uid" = ? AND "batch_number" = ? ` +
          `AND "expiry_date" IS ? AND "deleted_at" IS NULL ORDER BY "uid" LIMIT 1`,
        [tenantId, request.productUid, number, expiry],
      ),
    ]);
    if (!product) throw new BatchRefusedError("unknown_product");
    if (product.kind === "composite") throw new RecipeRefusedError();
    const writes = new WriteList(newId, at);
    const batchUid = existing?.uid ?? newId();
    if (!existing) {
      writes.insert("product_batches", {
        uid: batchUid,
        tenant_id: tenantId,
        product_uid: product.uid,
        unit_uid: request.unitUid ?? null,
        batch_number: number,
        expiry_date: expiry,
        received_at: at,
        source_receipt_item_uid: null,
        created_at: at,
        updated_at: at,
      });
    }
    const moved = { productUid: product.uid, unitUid: request.unitUid, reason: "manual", refType: "product_batch", refUid: batchUid, notes: request.notes };
    if (request.fromUnbatchedStock) {
      if ((await unbatchedStock(tx, tenantId, branch, product.uid)) < qty) throw new BatchRefusedError("not_enough_unbatched");
      writes.insert("stock_movements", movementRow(context, at, branch, newId(), { ...moved, qtyDelta: -qty }));
    }
    const movementUid = newId();
    writes.insert("stock_movements", movementRow(context, at, branch, movementUid, { ...moved, qtyDelta: qty, batchUid }));
    await writes.send(tx);
    return { batchUid, joinedExisting: existing !== undefined, movementUid };
  });
}

/** Corrects a batch's number or expiry; a batch left as it was writes nothing. */
export async function updateBatch(
  driver: StatementDriver,
  context: WriteContext,
  batchUid: string,
  change: { batchNumber?: string | null; expiryDate?: string | null },
): Promise<void> {
  const { at, newId } = writeTools(context);
  await driver.transaction(async (tx) => {
    const batch = await readBatch(tx, context.tenantId, batchUid);
    if (!batch) throw new BatchRefusedError("unknown_batch");
    const number = change.batchNumber === undefined ? batch.batch_number : batchNumberOf(change.batchNumber);
    if (number === null) throw new BatchRefusedError("invalid_batch_number");
    const expiry = change.expiryDate === undefined ? batch.expiry_date : blankToNull(change.expiryDate);
    if (expiry !== null && !isCalendarDay(expiry)) throw new BatchRefusedError("invalid_expiry");
    if (number === batch.batch_number && expiry === batch.expiry_date) return;
    const set = { batch_number: number, expiry_date: expiry, updated_at: at };
    const writes = new WriteList(newId, at);
    writes.update("product_batches", context.tenantId, batchUid, set, { ...(batch as RowValues), ...set });
    await writes.send(tx);
  });
}

/** Takes a batch's whole balance at this branch out of stock, as expired. */
export async function writeOffBatch(driver: StatementDriver, context: WriteContext, batchUid: string, note?: string | null): Promise<Movement> {
  const { at, newId } = writeTools(context);
  const { tenantId } = context;
  return driver.transaction(async (tx) => {
    const [branch, batch] = await Promise.all([resolveDeviceBranch(tx, tenantId, context.deviceId), readBatch(tx, tenantId, batchUid)]);
    if (!batch) throw new BatchRefusedError("unknown_batch");
    const balances = await batchBalancesMany(tx, tenantId, branch, [batch.product_uid]);
    const qty = balances.get(batch.product_uid)?.find((b) => b.uid === batchUid)?.qty ?? 0;
    if (!(qty > 0)) throw new BatchRefusedError("nothing_to_write_off");
    const movement = movementRow(context, at, branch, newId(), {
      productUid: batch.product_uid,
      qtyDelta: -qty,
      reason: "expiry",
      refType: "product_batch",
      refUid: batchUid,
      notes: note,
      batchUid,
    });
    const writes = new WriteList(newId, at);
    writes.insert("stock_movements", movement);
    await writes.send(tx);
    return movement;
  });
}

/** The branch's movements, newest first; of one product, or of every product without one: the first `limit`, and how many there are. */
export async function listMovements(
  driver: StatementDriver,
  tenantId: string,
  branch: string,
  { productUid, limit }: { productUid?: string; limit: number },
): Promise<Counted> {
  const test = branchTest("m", branch);
  const rows = await driver.all(
    `SELECT ${selectColumns("stock_movements", "m")}, p."name_ar" AS "product_name_ar", p."name_en" AS "product_name_en", ${COUNT_ALL} ` +
      `FROM "stock_movements" AS m LEFT JOIN "products" AS p ON p."tenant_id" = m."tenant_id" AND p."uid" = m."product_uid" ` +
      `WHERE m."tenant_id" = ? AND ${test.sql} AND (? IS NULL OR m."product_uid" = ?) ORDER BY m."created_at" DESC, m."uid" DESC LIMIT ?`,
    [tenantId, ...test.params, productUid ?? null, productUid ?? null, limit],
  );
  return counted(rows);
}
