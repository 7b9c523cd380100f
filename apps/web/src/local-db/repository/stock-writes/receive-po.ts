// Receiving goods against a purchase order: the delivery's receipt, the lines' received quantities (set only
// where no other till moved them meanwhile), batches, stock movements and the products' weighted costs.
import { isCalendarDay, localDate } from "../../../common/local-date";
import { roundQuantity } from "../../../common/quantity";
import { multiplyMoney, type Currency } from "../../../common/money";
import type { StatementDriver } from "../../statement-driver";
import { ALL_BRANCHES, resolveDeviceBranch } from "../branch";
import { placeholders, selectColumns } from "../sql";
import { ledgerStockMany } from "../stock";
import { type RowValues, WriteList } from "../write-list";
import { batchNumberOf, datedBatchNumber } from "./batch-rules";
import { type OrderStatus, openQty, orderStatus } from "./purchase-orders";
import { ReceiveRefusedError } from "./purchasing-errors";
import { movementRow } from "./movement-row";
import { averageCost, baseUnitCost } from "./weighted-cost";
import { blankToNull, writeTools, type WriteContext } from "./write-context";

/** An existing batch by uid, or a number and expiry (either may be left out) for the batch the goods go into. */
export type BatchChoice = { readonly batchUid: string } | { readonly batchNumber?: string | null; readonly expiryDate?: string | null };

export interface ReceiveEntry {
  readonly lineUid: string;
  /** In the line's unit. */
  readonly qty: number;
  /** Minor units per line unit; the order line's cost when left out. */
  readonly unitCost?: number;
  readonly batch?: BatchChoice | null;
}

export interface CostChange {
  productUid: string;
  previousCost: number;
  newCost: number;
}

export interface ReceiveResult {
  poUid: string;
  receiptUid: string;
  movements: number;
  complete: boolean;
  nextStatus: OrderStatus;
  costChanges: CostChange[];
}

interface LineRow extends RowValues {
  uid: string;
  product_uid: string;
  unit_uid: string | null;
  conversion_factor: number | null;
  qty_ordered: number;
  qty_received: number;
  unit_cost: number;
}

type Batch = { uid: string } | { number: string; expiry: string | null } | null;

interface Planned {
  line: LineRow;
  qty: number;
  unitCost: number;
  factor: number;
  batch: Batch;
}

function plannedBatch(choice: BatchChoice | null | undefined, today: string, lineUid: string): Batch {
  if (!choice) return null;
  const refuse = () => new ReceiveRefusedError("INVALID_BATCH", lineUid);
  if ("batchUid" in choice) {
    if (typeof choice.batchUid !== "string" || choice.batchUid === "") throw refuse();
    return { uid: choice.batchUid };
  }
  const expiry = blankToNull(choice.expiryDate ?? null);
  if (expiry !== null && !isCalendarDay(expiry)) throw refuse();
  const given = blankToNull(choice.batchNumber ?? null);
  if (given === null) return expiry === null ? null : { number: datedBatchNumber(today), expiry };
  const number = batchNumberOf(given);
  if (number === null) throw refuse();
  return { number, expiry };
}

/** Checks a delivery against the order as read, before anything is written. */
function planDelivery(lines: readonly LineRow[], entries: readonly ReceiveEntry[], today: string): Planned[] {
  const byUid = new Map(lines.map((line) => [line.uid, line]));
  const after = new Map(lines.map((line) => [line.uid, line.qty_received]));
  const planned: Planned[] = [];
  for (const entry of entries) {
    const line = byUid.get(entry.lineUid);
    if (!line) throw new ReceiveRefusedError("UNKNOWN_LINE", entry.lineUid);
    if (!Number.isFinite(entry.qty)) throw new ReceiveRefusedError("NEGATIVE_QTY", line.uid);
    const qty = roundQuantity(entry.qty);
    if (qty < 0) throw new ReceiveRefusedError("NEGATIVE_QTY", line.uid);
    if (qty === 0) continue;
    const open = openQty({ qty_ordered: line.qty_ordered, qty_received: after.get(line.uid)! });
    if (open === 0) throw new ReceiveRefusedError("LINE_COMPLETE", line.uid);
    if (qty > open) throw new ReceiveRefusedError("OVER_RECEIPT", line.uid, open);
    const unitCost = entry.unitCost ?? line.unit_cost;
    if (!Number.isSafeInteger(unitCost) || unitCost < 0) throw new ReceiveRefusedError("INVALID_COST", line.uid);
    const factor = line.conversion_factor !== null && line.conversion_factor > 0 ? line.conversion_factor : 1;
    planned.push({ line, qty, unitCost, factor, batch: plannedBatch(entry.batch, today, line.uid) });
    after.set(line.uid, roundQuantity(after.get(line.uid)! + qty));
  }
  if (planned.length === 0) throw new ReceiveRefusedError("NOTHING_TO_RECEIVE");
  return planned;
}

interface ProductCosts extends RowValues {
  uid: string;
  cost_price: number;
}

interface UnitRow extends RowValues {
  uid: string;
  product_uid: string;
  is_base_unit: number;
  price_cost: number | null;
}

export async function receivePo(
  driver: StatementDriver,
  context: WriteContext & { currency: Currency },
  poUid: string,
  entries: readonly ReceiveEntry[],
  details: { supplierInvoiceNumber?: string | null; notes?: string | null } = {},
): Promise<ReceiveResult> {
  const { tenantId } = context;
  const { now, at, newId } = writeTools(context);
  const order = await driver.get(
    `SELECT ${selectColumns("purchase_orders")} FROM "purchase_orders" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`,
    [tenantId, poUid],
  );
  const status = order ? orderStatus(order.status) : null;
  if (!order || (status !== "draft" && status !== "ordered")) throw new ReceiveRefusedError("ORDER_NOT_RECEIVABLE");
  const lines = await driver.all<LineRow>(
    `SELECT ${selectColumns("purchase_order_items")} FROM "purchase_order_items" WHERE "tenant_id" = ? AND "po_uid" = ? ` +
      `AND "deleted_at" IS NULL ORDER BY "uid"`,
    [tenantId, poUid],
  );
  const planned = planDelivery(lines, entries, localDate(now));
  const receivedAfter = new Map(lines.map((line) => [line.uid, line.qty_received]));
  for (const p of planned) receivedAfter.set(p.line.uid, roundQuantity(receivedAfter.get(p.line.uid)! + p.qty));
  const complete = lines.every((line) => openQty({ qty_ordered: line.qty_ordered, qty_received: receivedAfter.get(line.uid)! }) === 0);
  const nextStatus: OrderStatus = complete ? "received" : "ordered";
  const productUids = [...new Set(planned.map((p) => p.line.product_uid))];
  const namedBatches = [...new Set(planned.flatMap((p) => (p.batch && "uid" in p.batch ? [p.batch.uid] : [])))];

  return driver.transaction(async (tx) => {
    const [branch, products, units, onHand, batches] = await Promise.all([
      resolveDeviceBranch(tx, tenantId, context.deviceId),
      tx.all<ProductCosts>(
        `SELECT ${selectColumns("products")} FROM "products" WHERE "tenant_id" = ? AND "uid" IN (${placeholders(productUids.length)})`,
        [tenantId, ...productUids],
      ),
      tx.all<UnitRow>(
        `SELECT ${selectColumns("product_units")} FROM "product_units" WHERE "tenant_id" = ? AND "deleted_at" IS NULL ` +
          `AND "product_uid" IN (${placeholders(productUids.length)})`,
        [tenantId, ...productUids],
      ),
      ledgerStockMany(tx, tenantId, ALL_BRANCHES, productUids),
      tx.all<{ uid: string; product_uid: string; batch_number: string; expiry_date: string | null }>(
        `SELECT "uid", "product_uid", "batch_number", "expiry_date" FROM "product_batches" WHERE "tenant_id" = ? ` +
          `AND "deleted_at" IS NULL AND ("product_uid" IN (${placeholders(productUids.length)}) ` +
          `OR "uid" IN (${placeholders(namedBatches.length)}))`,
        [tenantId, ...productUids, ...namedBatches],
      ),
    ]);
    if (((order.branch_uid as string | null) ?? tenantId) !== branch) throw new ReceiveRefusedError("ORDER_OTHER_BRANCH");

    const writes = new WriteList(newId, at);
    const receiptUid = newId();
    writes.insert("purchase_receipts", {
      uid: receiptUid,
      tenant_id: tenantId,
      purchase_order_uid: poUid,
      supplier_uid: (order.supplier_uid as string | null) ?? null,
      received_at: at,
      received_by_staff_uid: context.staffUid ?? null,
      supplier_invoice_number: blankToNull(details.supplierInvoiceNumber),
      notes: blankToNull(details.notes),
      created_at: at,
      updated_at: at,
      branch_uid: branch,
    });

    const productByUid = new Map(products.map((row) => [row.uid, { ...row }]));
    const unitByUid = new Map(units.map((row) => [row.uid, { ...row }]));
    const baseUnitOf = new Map(units.filter((u) => u.is_base_unit === 1).map((u) => [u.product_uid, u.uid]));
    const batchKey = (productUid: string, number: string, expiry: string | null) => JSON.stringify([productUid, number, expiry]);
    const batchByKey = new Map(batches.map((b) => [batchKey(b.product_uid, b.batch_number, b.expiry_date), b.uid]));
    const batchProduct = new Map(batches.map((b) => [b.uid, b.product_uid]));
    const stock = new Map(onHand);
    const firstCost = new Map<string, number>();
    const changedUnits = new Set<string>();
    let movements = 0;

    for (const p of planned) {
      const { line } = p;
      writes.guardedUpdate(
        "purchase_order_items",
        tenantId,
        line.uid,
        { qty_received: roundQuantity(line.qty_received + p.qty), updated_at: at },
        { sql: `"qty_received" = ?`, params: [line.qty_received] },
        { ...line, qty_received: roundQuantity(line.qty_received + p.qty), updated_at: at },
        () => new ReceiveRefusedError("LINE_CHANGED", line.uid),
      );
      line.qty_received = roundQuantity(line.qty_received + p.qty);
      const itemUid = newId();
      writes.insert("purchase_receipt_items", {
        uid: itemUid,
        tenant_id: tenantId,
        receipt_uid: receiptUid,
        purchase_order_item_uid: line.uid,
        product_uid: line.product_uid,
        unit_uid: line.unit_uid,
        conversion_factor: p.factor,
        qty_received: p.qty,
        unit_cost: p.unitCost,
        total: multiplyMoney({ amount: p.unitCost, currency: context.currency }, p.qty).amount,
        created_at: at,
        updated_at: at,
      });

      let batchUid: string | null = null;
      if (p.batch && "uid" in p.batch) {
        if (batchProduct.get(p.batch.uid) !== line.product_uid) throw new ReceiveRefusedError("INVALID_BATCH", line.uid);
        batchUid = p.batch.uid;
      } else if (p.batch) {
        const key = batchKey(line.product_uid, p.batch.number, p.batch.expiry);
        batchUid = batchByKey.get(key) ?? null;
        if (batchUid === null) {
          batchUid = newId();
          batchByKey.set(key, batchUid);
          batchProduct.set(batchUid, line.product_uid);
          writes.insert("product_batches", {
            uid: batchUid,
            tenant_id: tenantId,
            product_uid: line.product_uid,
            unit_uid: line.unit_uid,
            batch_number: p.batch.number,
            expiry_date: p.batch.expiry,
            received_at: at,
            source_receipt_item_uid: itemUid,
            created_at: at,
            updated_at: at,
          });
        }
      }

      const baseQty = roundQuantity(p.qty * p.factor);
      writes.insert(
        "stock_movements",
        movementRow(context, at, branch, newId(), {
          productUid: line.product_uid,
          unitUid: line.unit_uid,
          qtyDelta: baseQty,
          reason: "purchase",
          refType: "purchase_receipt",
          refUid: receiptUid,
          batchUid,
        }),
      );
      movements += 1;

      const product = productByUid.get(line.product_uid);
      const have = stock.get(line.product_uid) ?? 0;
      stock.set(line.product_uid, roundQuantity(have + baseQty));
      if (!product) continue;
      if (!firstCost.has(product.uid)) firstCost.set(product.uid, product.cost_price);
      const productCost = averageCost(have, product.cost_price, baseQty, baseUnitCost(p.unitCost, p.factor));
      product.cost_price = productCost;
      const lineUnit = line.unit_uid ? unitByUid.get(line.unit_uid) : undefined;
      if (lineUnit && lineUnit.is_base_unit !== 1) {
        lineUnit.price_cost = averageCost(have / p.factor, lineUnit.price_cost ?? 0, p.qty, p.unitCost);
        changedUnits.add(lineUnit.uid);
      }
      const baseUnit = unitByUid.get(baseUnitOf.get(product.uid) ?? "");
      if (baseUnit) {
        baseUnit.price_cost = productCost;
        changedUnits.add(baseUnit.uid);
      }
    }

    const costChanges: CostChange[] = [];
    for (const [uid, previousCost] of firstCost) {
      const product = productByUid.get(uid)!;
      if (product.cost_price === previousCost) continue;
      costChanges.push({ productUid: uid, previousCost, newCost: product.cost_price });
      writes.update("products", tenantId, uid, { cost_price: product.cost_price, updated_at: at }, { ...product, updated_at: at });
    }
    for (const uid of changedUnits) {
      const unit = unitByUid.get(uid)!;
      const before = units.find((u) => u.uid === uid)!;
      if (unit.price_cost === before.price_cost) continue;
      writes.update("product_units", tenantId, uid, { price_cost: unit.price_cost, updated_at: at }, { ...unit, updated_at: at });
    }

    const orderSet = { status: nextStatus, received_at: complete ? at : (order.received_at as string | null), updated_at: at };
    writes.guardedUpdate(
      "purchase_orders",
      tenantId,
      poUid,
      orderSet,
      { sql: `"status" IS ?`, params: [order.status as string] },
      { ...(order as RowValues), ...orderSet },
      () => new ReceiveRefusedError("ORDER_NOT_RECEIVABLE"),
    );
    await writes.send(tx);
    return { poUid, receiptUid, movements, complete, nextStatus, costChanges };
  });
}
