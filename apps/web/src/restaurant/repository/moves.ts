// Orders changing tables: merging several into one, splitting lines off to another table, moving one.
import { HELD_ORDERS_KEY, heldEntries, heldEntriesText } from "../../sales/held-orders";
import { readMeta } from "../../local-db/meta";
import { RestaurantError, TableOrderError } from "../errors";
import { cutLine } from "../line-rules";
import { uniqueIds, type OrderLine } from "../order-lines";
import { closeOrder } from "./orders";
import {
  freeTableUnlessBusy,
  inTransaction,
  joinNote,
  openOrderOn,
  orderOf,
  setTableStatus,
  tableOf,
  writeOrder,
  type RestaurantContext,
} from "./context";

const MERGED_NOTE = "دُمج في ";
const MERGED_ELSEWHERE = "دُمج في فاتورة أخرى";

export function mergeOrders(context: RestaurantContext, input: { targetUid: string; sourceUids: readonly string[] }): Promise<void> {
  const sources = [...new Set(input.sourceUids)].filter((uid) => uid !== input.targetUid);
  if (sources.length === 0) return Promise.reject(new RestaurantError("NOTHING_TO_MERGE", input.targetUid));
  return inTransaction(context, async (work) => {
    const target = await orderOf(work, input.targetUid);
    const held = [];
    for (const uid of sources) held.push(await orderOf(work, uid));
    for (const order of [target, ...held]) {
      if (order.value.lines.some((line) => line.atRegisterQty > 0)) throw new RestaurantError("AT_REGISTER", order.value.uid);
    }
    const table = await tableOf(work, target.value.tableUid).catch(() => null);
    const name = table?.value.name.trim() ?? "";
    const note = name === "" ? MERGED_ELSEWHERE : MERGED_NOTE + name;
    const lines = uniqueIds([...target.value.lines, ...held.flatMap((order) => order.value.lines)]);
    writeOrder(work, target, { lines, marks: target.value.marks });
    for (const source of held) await closeOrder(work, source, { notes: joinNote(source.value.notes, note) }, sources);
  });
}

export interface SplitRequest {
  readonly orderUid: string;
  readonly targetTableUid: string;
  readonly lineIds: readonly string[];
  /** Quantities to move by line id; a line without one moves whole. */
  readonly quantities?: Readonly<Record<string, number>>;
}

/** Moves lines, or parts of them, to a new order on a free table; answers the new order's uid. */
export function splitOrder(context: RestaurantContext, request: SplitRequest): Promise<string> {
  return inTransaction(context, async (work) => {
    const held = await orderOf(work, request.orderUid);
    const target = await tableOf(work, request.targetTableUid);
    if (target.value.uid === held.value.tableUid) throw new RestaurantError("SAME_TABLE", request.orderUid);
    const busy = await openOrderOn(work, target.value.uid);
    if (busy !== null) throw new RestaurantError("TARGET_BUSY", busy);

    const picked = new Set(request.lineIds);
    const taken = new Set([...held.value.lines.map((l) => l.id), ...held.value.marks.map((m) => m.id)]);
    const staying: OrderLine[] = [];
    const moving: OrderLine[] = [];
    for (const line of held.value.lines) {
      if (!picked.has(line.id)) {
        staying.push(line);
        continue;
      }
      const qty = request.quantities?.[line.id] ?? line.qty;
      if (!Number.isFinite(qty) || qty <= 0) throw new TableOrderError("NOT_POSITIVE_QTY");
      if (qty > line.qty) throw new TableOrderError("QTY_TOO_LARGE");
      if (qty > line.qty - line.atRegisterQty) throw new TableOrderError("AT_REGISTER");
      if (qty === line.qty) {
        moving.push(line);
        continue;
      }
      const { staying: stays, moved } = cutLine(line, qty, taken);
      staying.push(stays);
      moving.push(moved);
    }
    if (moving.length === 0) throw new TableOrderError("NO_LINES");
    if (staying.length === 0) throw new TableOrderError("ALL_LINES");

    // A line moved whole leaves its removal mark behind, so an older copy of the order cannot bring it back.
    const gone = moving.filter((line) => !staying.some((s) => s.id === line.id) && held.value.lines.some((l) => l.id === line.id));
    writeOrder(work, held, { lines: staying, marks: [...held.value.marks, ...gone.map((l) => ({ id: l.id, removedAt: work.now }))] });
    const uid = work.newId();
    const total = moving.reduce((sum, line) => sum + line.amount, 0);
    work.writes.insert("table_orders", {
      uid,
      tenant_id: work.tenantId,
      table_uid: target.value.uid,
      status: "open",
      items: JSON.stringify(moving),
      subtotal: total,
      total,
      waiter: held.value.waiter,
      notes: held.value.notes,
      closed_at: null,
      created_at: work.now,
      updated_at: work.now,
      deleted_at: null,
      branch_uid: work.branch,
    });
    await setTableStatus(work, target.value.uid, "occupied");
    return uid;
  });
}

export function moveOrder(context: RestaurantContext, input: { orderUid: string; targetTableUid: string; label?: string }): Promise<void> {
  return inTransaction(context, async (work) => {
    const held = await orderOf(work, input.orderUid);
    if (input.targetTableUid === held.value.tableUid) throw new RestaurantError("SAME_TABLE", input.orderUid);
    await tableOf(work, input.targetTableUid);
    const busy = await openOrderOn(work, input.targetTableUid);
    if (busy !== null) throw new RestaurantError("TARGET_BUSY", busy);
    writeOrder(work, held, held.value, { table_uid: input.targetTableUid });
    await setTableStatus(work, input.targetTableUid, "occupied");
    await freeTableUnlessBusy(work, held.value.tableUid, [held.value.uid]);
    const label = input.label?.trim() ?? "";
    if (label !== "") {
      const entries = heldEntries(await readMeta(work.tx, HELD_ORDERS_KEY));
      const relabelled = entries.map((entry) => relabel(entry, input.orderUid, input.targetTableUid, label));
      if (relabelled.some((entry, i) => entry !== entries[i])) work.writes.meta(HELD_ORDERS_KEY, heldEntriesText(relabelled));
    }
  });
}

/** The held cart of the order under its new table and label; any other entry as it is. */
function relabel(entry: unknown, orderUid: string, tableUid: string, label: string): unknown {
  if (typeof entry !== "object" || entry === null) return entry;
  const table = (entry as { table?: unknown }).table;
  if (typeof table !== "object" || table === null || (table as { orderUid?: unknown }).orderUid !== orderUid) return entry;
  return { ...entry, customerName: label, table: { ...table, tableUid, label } };
}
