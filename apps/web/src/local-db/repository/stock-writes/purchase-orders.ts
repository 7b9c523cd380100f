// Purchase orders: created with their lines, marked as ordered, cancelled, and read back with their state.
import { roundQuantity } from "../../../common/quantity";
import { multiplyMoney, type Currency } from "../../../common/money";
import type { Row, StatementDriver } from "../../statement-driver";
import { resolveDeviceBranch } from "../branch";
import { placeholders, selectColumns } from "../sql";
import { type RowValues, WriteList } from "../write-list";
import { PurchaseOrderValidationError, type ReceiveRefusal, ReceiveRefusedError } from "./purchasing-errors";
import { blankToNull, uidTail, writeTools, type WriteContext } from "./write-context";

export type OrderStatus = "draft" | "ordered" | "received" | "canceled";
export type OrderState = OrderStatus | "partially_received";

export interface OrderLineRequest {
  readonly productUid: string;
  readonly unitUid: string | null;
  readonly qtyOrdered: number;
  /** Minor units per ordered unit. */
  readonly unitCost: number;
}

export interface OrderRequest {
  readonly supplierUid: string;
  readonly status: "draft" | "ordered";
  readonly lines: readonly OrderLineRequest[];
  readonly notes?: string | null;
}

/** A stored status as the till reads it: anything unknown is a draft. */
export function orderStatus(stored: unknown): OrderStatus {
  return stored === "ordered" || stored === "received" || stored === "canceled" ? stored : "draft";
}

/** What is still open on a line, never below 0. */
export const openQty = (line: { qty_ordered: number; qty_received: number }): number =>
  Math.max(0, roundQuantity(line.qty_ordered - line.qty_received));

/** The state the user sees: the stored status until goods arrive, then whether every line is complete. */
export function orderState(status: OrderStatus, lines: { count: number; started: number; open: number }): OrderState {
  if (status === "canceled") return "canceled";
  if (lines.count === 0 || lines.started === 0) return status;
  return lines.open === 0 ? "received" : "partially_received";
}

const isMinorUnits = (value: unknown): value is number => Number.isSafeInteger(value) && (value as number) >= 0;

export async function createPurchaseOrder(
  driver: StatementDriver,
  context: WriteContext & { currency: Currency },
  request: OrderRequest,
): Promise<{ uid: string; orderNumber: string }> {
  if (request.lines.length === 0) throw new PurchaseOrderValidationError("NO_LINES");
  const lines = request.lines.map((line, index) => {
    const qty = Number.isFinite(line.qtyOrdered) ? roundQuantity(line.qtyOrdered) : 0;
    if (!(qty > 0)) throw new PurchaseOrderValidationError("NOT_POSITIVE_QTY", index);
    if (!isMinorUnits(line.unitCost)) throw new PurchaseOrderValidationError("INVALID_COST", index);
    return { ...line, qty };
  });
  const { at, newId } = writeTools(context);
  const uid = newId();
  const orderNumber = `PO-${uidTail(uid)}`;
  const unitUids = [...new Set(lines.flatMap((line) => (line.unitUid ? [line.unitUid] : [])))];
  return driver.transaction(async (tx) => {
    const [branch, units] = await Promise.all([
      resolveDeviceBranch(tx, context.tenantId, context.deviceId),
      unitUids.length === 0
        ? Promise.resolve([])
        : tx.all<{ uid: string; product_uid: string; conversion_factor: number }>(
            `SELECT "uid", "product_uid", "conversion_factor" FROM "product_units" WHERE "tenant_id" = ? ` +
              `AND "deleted_at" IS NULL AND "uid" IN (${placeholders(unitUids.length)})`,
            [context.tenantId, ...unitUids],
          ),
    ]);
    const unitByUid = new Map(units.map((unit) => [unit.uid, unit]));
    const writes = new WriteList(newId, at);
    const items = lines.map((line, index) => {
      const unit = line.unitUid ? unitByUid.get(line.unitUid) : undefined;
      if (line.unitUid && (!unit || unit.product_uid !== line.productUid || !(unit.conversion_factor > 0))) {
        throw new PurchaseOrderValidationError("UNKNOWN_PRODUCT", index);
      }
      const total = multiplyMoney({ amount: line.unitCost, currency: context.currency }, line.qty).amount;
      return {
        uid: newId(),
        tenant_id: context.tenantId,
        po_uid: uid,
        product_uid: line.productUid,
        unit_uid: line.unitUid,
        conversion_factor: unit ? unit.conversion_factor : 1,
        qty_ordered: line.qty,
        qty_received: 0,
        unit_cost: line.unitCost,
        total,
        created_at: at,
        updated_at: at,
      };
    });
    const subtotal = items.reduce((sum, item) => sum + item.total, 0);
    writes.insert("purchase_orders", {
      uid,
      tenant_id: context.tenantId,
      supplier_uid: request.supplierUid,
      order_number: orderNumber,
      status: request.status === "ordered" ? "ordered" : "draft",
      order_date: at,
      received_at: null,
      subtotal,
      tax_amount: 0,
      total: subtotal,
      currency: context.currency,
      notes: blankToNull(request.notes),
      created_at: at,
      updated_at: at,
      branch_uid: branch,
    });
    for (const item of items) writes.insert("purchase_order_items", item);
    await writes.send(tx);
    return { uid, orderNumber };
  });
}

async function readOrder(tx: StatementDriver, tenantId: string, uid: string): Promise<Row | undefined> {
  return tx.get(
    `SELECT ${selectColumns("purchase_orders")} FROM "purchase_orders" WHERE "tenant_id" = ? AND "uid" = ? ` +
      `AND "deleted_at" IS NULL`,
    [tenantId, uid],
  );
}

/**
 * Moves an order to the next status where the refusal rule finds nothing against it, guarded on the status read,
 * with its update event.
 */
async function setOrderStatus(
  driver: StatementDriver,
  context: WriteContext,
  uid: string,
  next: "ordered" | "canceled",
  refusal: (status: OrderStatus | null, anyReceived: boolean) => ReceiveRefusal | null,
): Promise<void> {
  const { at, newId } = writeTools(context);
  await driver.transaction(async (tx) => {
    const [order, received] = await Promise.all([
      readOrder(tx, context.tenantId, uid),
      tx.get<{ n: number }>(
        `SELECT COUNT(*) AS "n" FROM "purchase_order_items" WHERE "tenant_id" = ? AND "po_uid" = ? ` +
          `AND "deleted_at" IS NULL AND "qty_received" <> 0`,
        [context.tenantId, uid],
      ),
    ]);
    const refused = refusal(order ? orderStatus(order.status) : null, (received?.n ?? 0) > 0);
    if (refused !== null || !order) throw new ReceiveRefusedError(refused ?? "NOT_DRAFT");
    const set = { status: next, updated_at: at };
    const writes = new WriteList(newId, at);
    writes.guardedUpdate(
      "purchase_orders",
      context.tenantId,
      uid,
      set,
      { sql: `"status" IS ?`, params: [order.status as string] },
      { ...order, ...set } as RowValues,
      () => new ReceiveRefusedError("NOT_DRAFT"),
    );
    await writes.send(tx);
  });
}

/** A draft becomes ordered; any other order is refused with NOT_DRAFT. */
export const markOrdered = (driver: StatementDriver, context: WriteContext, uid: string): Promise<void> =>
  setOrderStatus(driver, context, uid, "ordered", (status) => (status === "draft" ? null : "NOT_DRAFT"));

/** Cancels an order that has received nothing; a received or cancelled order stays as it is. */
export const cancelPurchaseOrder = (driver: StatementDriver, context: WriteContext, uid: string): Promise<void> =>
  setOrderStatus(driver, context, uid, "canceled", (status, anyReceived) =>
    status === null ? "NOT_DRAFT" : anyReceived ? "HAS_RECEIPTS" : status === "received" || status === "canceled" ? "NOT_DRAFT" : null,
  );
