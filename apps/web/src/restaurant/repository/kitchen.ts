// The kitchen's marks on an order's lines: sent, ready, served.
import type { OrderLine } from "../order-lines";
import { inTransaction, orderOf, writeOrder, type RestaurantContext } from "./context";

export interface SentLine {
  readonly lineId: string;
  /** The quantity the kitchen has now; the whole line when left out. */
  readonly qty?: number;
}

/** Records lines sent to the kitchen at a time; a served order has new work again and reopens. */
export function markKitchenSent(context: RestaurantContext, orderUid: string, input: { lines: readonly SentLine[]; at: string }): Promise<void> {
  return inTransaction(context, async (work) => {
    const held = await orderOf(work, orderUid);
    const sent = new Map(input.lines.map((l) => [l.lineId, l.qty]));
    const lines = held.value.lines.map((line): OrderLine => {
      if (!sent.has(line.id)) return line;
      const qty = sent.get(line.id);
      return { ...line, kitchenSentAt: input.at, kitchenSentQty: qty !== undefined && qty > 0 && qty <= line.qty ? qty : line.qty };
    });
    writeOrder(work, held, { lines, marks: held.value.marks }, held.value.status === "served" ? { status: "open" } : {});
  });
}

/** Marks lines ready, or takes the mark off; nothing is written when nothing changes. */
export function setLinesReady(context: RestaurantContext, orderUid: string, lineIds: readonly string[], ready: boolean): Promise<void> {
  return inTransaction(context, async (work) => {
    const held = await orderOf(work, orderUid);
    const ids = new Set(lineIds);
    let changed = false;
    const lines = held.value.lines.map((line): OrderLine => {
      if (!ids.has(line.id) || (line.kitchenReadyAt !== undefined) === ready) return line;
      changed = true;
      if (ready) return { ...line, kitchenReadyAt: work.now, kitchenReadyQty: line.qty };
      const { kitchenReadyAt: _at, kitchenReadyQty: _qty, ...rest } = line;
      return rest;
    });
    if (changed) writeOrder(work, held, { lines, marks: held.value.marks });
  });
}

/** "served" marks every line served; "open" takes the order back to work. */
export function setKitchenStatus(context: RestaurantContext, orderUid: string, status: "open" | "served"): Promise<void> {
  return inTransaction(context, async (work) => {
    const held = await orderOf(work, orderUid);
    const lines =
      status === "served"
        ? held.value.lines.map((line) => ({ ...line, kitchenServedAt: work.now, kitchenServedQty: line.qty }))
        : held.value.lines;
    writeOrder(work, held, { lines, marks: held.value.marks }, { status });
  });
}
