// Orders: reading them, opening one on a table, saving its lines, settling what the till sold, cancelling.
import {
  SETTLED_KEPT,
  settleLines,
  settlePendingSalesOf as settleSales,
  type SettleAnswer,
  type SoldItem,
} from "../../local-db/repository/table-order-settling";
import type { RowValues } from "../../local-db/repository/write-list";
import { roundQuantity } from "../../common/quantity";
import { money } from "../../common/money";
import { tillEventRow } from "../../sales/till-event-row";
import { mergeTableOrderItems } from "../../sync/table-order-merge";
import { RestaurantError, TableOrderError } from "../errors";
import { amountOf, itemEntries, readOrderItems, type OrderItems, type OrderLine, type RemovalMark } from "../order-lines";
import { readOrder, type TableOrder } from "../rows";
import {
  branchRow,
  freeTableUnlessBusy,
  idMaker,
  inTransaction,
  joinNote,
  openOrderOn,
  orderOf,
  setTableStatus,
  tableOf,
  writeOrder,
  type Held,
  type RestaurantContext,
  type Work,
} from "./context";
import { branchOf, openOrderRows, summaryOf, type OrderSummary } from "./tables";

export const CANCELLED_NOTE = "أُلغي الطلب";

export async function listOpenOrders(context: RestaurantContext): Promise<OrderSummary[]> {
  return (await openOrderRows(context, await branchOf(context))).map(summaryOf);
}

/** The open orders with their lines and notes: what the kitchen works from. */
export async function listLiveOrders(context: RestaurantContext): Promise<TableOrder[]> {
  return (await openOrderRows(context, await branchOf(context))).map(readOrder);
}

export async function getOrder(context: RestaurantContext, uid: string): Promise<TableOrder | null> {
  const row = await branchRow(context.driver, context.tenantId, await branchOf(context), "table_orders", uid);
  return row ? readOrder(row) : null;
}

export function openOrder(context: RestaurantContext, input: { tableUid: string; waiter?: string }): Promise<string> {
  return inTransaction(context, async (work) => {
    await tableOf(work, input.tableUid);
    const open = await openOrderOn(work, input.tableUid);
    if (open !== null) throw new RestaurantError("ORDER_ALREADY_OPEN", open);
    const uid = work.newId();
    const waiter = input.waiter?.trim() ?? "";
    work.writes.insert("table_orders", {
      uid,
      tenant_id: work.tenantId,
      table_uid: input.tableUid,
      status: "open",
      items: "[]",
      subtotal: 0,
      total: 0,
      waiter: waiter === "" ? null : waiter,
      notes: null,
      closed_at: null,
      created_at: work.now,
      updated_at: work.now,
      deleted_at: null,
      branch_uid: work.branch,
    });
    await setTableStatus(work, input.tableUid, "occupied");
    return uid;
  });
}

function checkLine(line: OrderLine): void {
  if (!Number.isSafeInteger(line.unitPrice)) throw new TableOrderError("NOT_INTEGER_PRICE");
  if (line.unitPrice < 0 || line.modifiers.some((m) => !Number.isSafeInteger(m.priceDelta) || m.priceDelta < 0)) {
    throw new TableOrderError("NEGATIVE_MODIFIER");
  }
  if (!Number.isFinite(line.qty) || line.qty <= 0) throw new TableOrderError("NOT_POSITIVE_QTY");
}

/**
 * The order's lines after an edit: what is at the till stays at least as large and keeps its marks, a line
 * left out becomes a removal mark, and the result is merged with the stored copy by the ticket merge, so
 * kitchen progress recorded meanwhile is kept.
 */
export function editedItems(stored: OrderItems, given: readonly OrderLine[], now: string): OrderItems {
  given.forEach(checkLine);
  const byId = new Map(given.map((line) => [line.id, line]));
  for (const line of stored.lines) {
    if (line.atRegisterQty > 0 && (byId.get(line.id)?.qty ?? 0) < line.atRegisterQty) throw new TableOrderError("AT_REGISTER");
  }
  const storedById = new Map(stored.lines.map((line) => [line.id, line]));
  const lines = given.map((line) => {
    const before = storedById.get(line.id);
    return before ? { ...line, atRegisterQty: before.atRegisterQty, settledBy: before.settledBy } : { ...line, atRegisterQty: 0, settledBy: [] };
  });
  const removed: RemovalMark[] = stored.lines.filter((line) => !byId.has(line.id)).map((line) => ({ id: line.id, removedAt: now }));
  const merged = mergeTableOrderItems([...lines, ...stored.marks, ...removed], [...stored.lines, ...stored.marks]);
  return readOrderItems(merged);
}

export function saveOrderLines(context: RestaurantContext, orderUid: string, lines: readonly OrderLine[]): Promise<TableOrder> {
  return inTransaction(context, async (work) => {
    const held = await orderOf(work, orderUid);
    const items = editedItems(held.value, lines, work.now);
    writeOrder(work, held, items);
    return { ...held.value, ...items, total: items.lines.reduce((sum, line) => sum + line.amount, 0) };
  });
}

/** Closes an order with its lines and frees its table unless another order is open on it. */
export async function closeOrder(work: Work, held: Held<TableOrder>, more: RowValues = {}, closing: readonly string[] = []): Promise<void> {
  writeOrder(work, held, held.value, { status: "closed", closed_at: work.now, ...more });
  await freeTableUnlessBusy(work, held.value.tableUid, [held.value.uid, ...closing]);
}

export function cancelOrder(
  context: RestaurantContext,
  orderUid: string,
  { reason, staffUid = null }: { reason: string; staffUid?: string | null },
): Promise<void> {
  return inTransaction(context, async (work) => {
    const held = await orderOf(work, orderUid);
    await closeOrder(work, held, { notes: joinNote(held.value.notes, CANCELLED_NOTE) });
    if (held.value.lines.length === 0) return;
    const moment = { kind: "ticket_cancelled", tableOrderUid: orderUid, amount: money(held.value.total, context.currency), reason } as const;
    const row = tillEventRow(moment, {
      uid: work.newId(),
      tenantId: work.tenantId,
      branchUid: work.branch,
      deviceUid: context.deviceId,
      staffUid,
      now: work.now,
    });
    work.writes.insert("till_events", { ...row });
  });
}

/** Settles the order against the sales linked to it that it has not settled yet. */
export function settlePendingSalesOf(context: RestaurantContext, orderUid: string): Promise<SettleAnswer> {
  return context.driver.transaction((tx) =>
    settleSales(tx, { tenantId: context.tenantId, now: context.now, newId: idMaker(context) }, orderUid),
  );
}

/** A sold quantity of one line of the order. */
export interface SoldPart {
  readonly lineId: string;
  readonly qty: number;
}

/** The lines with the parts taken off (first off what is at the till), the sale remembered on each line left. */
export function takeParts(items: OrderItems, parts: readonly SoldPart[], invoiceUid: string, now: string): OrderItems {
  const sold = new Map<string, number>();
  for (const part of parts) if (part.qty > 0) sold.set(part.lineId, (sold.get(part.lineId) ?? 0) + part.qty);
  const marks = [...items.marks];
  const lines = items.lines.flatMap((line): OrderLine[] => {
    const taken = Math.min(line.qty, sold.get(line.id) ?? 0);
    const qty = roundQuantity(line.qty - taken);
    if (qty <= 0) {
      marks.push({ id: line.id, removedAt: now });
      return [];
    }
    const atRegisterQty = Math.max(0, roundQuantity(line.atRegisterQty - taken));
    return [{ ...line, qty, atRegisterQty, amount: taken > 0 ? amountOf(line.unitPrice, qty) : line.amount, settledBy: [...line.settledBy, invoiceUid].slice(-SETTLED_KEPT) }];
  });
  return { lines, marks };
}

export interface SettleRequest {
  readonly orderUid: string;
  readonly invoiceUid: string;
  /** The sold quantities by line; without them (and without `sold`) the whole order closes. */
  readonly parts?: readonly SoldPart[];
  /** The sold items of the invoice, matched against the lines at the till by product and unit. */
  readonly sold?: readonly SoldItem[];
}

export function settleOrder(context: RestaurantContext, request: SettleRequest): Promise<SettleAnswer> {
  if (request.invoiceUid === "") return Promise.reject(new RestaurantError("UNKNOWN_ORDER", request.orderUid));
  return inTransaction(context, async (work) => {
    const held = await orderOf(work, request.orderUid, true);
    if (held.value.status === "closed") return "none";
    if (held.value.lines.some((line) => line.settledBy.includes(request.invoiceUid))) return "none";
    let items: OrderItems;
    if (request.parts !== undefined) {
      items = takeParts(held.value, request.parts, request.invoiceUid, work.now);
    } else if (request.sold !== undefined) {
      const sale = { uid: request.invoiceUid, currency: context.currency, items: request.sold };
      items = readOrderItems(settleLines(itemEntries([...held.value.lines, ...held.value.marks]), [sale], work.now).entries);
    } else {
      // What synced in is settled first, so the order closes with its settled list complete.
      const answer = await settleSales(work.tx, { tenantId: work.tenantId, now: () => new Date(work.now), newId: work.newId }, request.orderUid);
      if (answer !== "closed") await closeOrder(work, await orderOf(work, request.orderUid));
      return "closed";
    }
    if (items.lines.length === 0) {
      await closeOrder(work, { ...held, value: { ...held.value, ...items } });
      return "closed";
    }
    writeOrder(work, held, items);
    return "open";
  });
}
