// Sending an order's lines to the till as a held cart, and taking them back.
import { settlePendingSalesOf as settleSales } from "../../local-db/repository/table-order-settling";
import { readMeta } from "../../local-db/meta";
import { roundQuantity } from "../../common/quantity";
import { NO_DISCOUNT } from "../../sales/discount";
import { emptyCart, type Cart, type CartLine } from "../../sales/cart";
import { HELD_ORDERS_KEY, heldEntries, heldEntriesText, heldEntry } from "../../sales/held-orders";
import type { LinePart, TableLink } from "../../sales/table-link";
import { money, type Currency } from "../../common/money";
import { CheckoutError, TableOrderError } from "../errors";
import { modifierText } from "../line-rules";
import { amountOf, type OrderLine } from "../order-lines";
import { inTransaction, orderOf, writeOrder, type RestaurantContext, type Work } from "./context";

export type { LinePart, TableLink };

/** The picks checked against the lines: given ones, or everything not yet at the till. */
export function checkedPicks(lines: readonly OrderLine[], picks?: readonly LinePart[]): LinePart[] {
  const chosen =
    picks ??
    lines.flatMap((line) => {
      const qty = roundQuantity(line.qty - line.atRegisterQty);
      return qty > 0 ? [{ lineId: line.id, qty }] : [];
    });
  if (chosen.length === 0) throw new TableOrderError(lines.length === 0 ? "NO_LINES" : "NOTHING_AT_THE_TILL");
  const asked = new Map<string, number>();
  for (const pick of chosen) {
    const line = lines.find((l) => l.id === pick.lineId);
    if (!line) throw new TableOrderError("UNKNOWN_LINE");
    if (!Number.isFinite(pick.qty) || pick.qty <= 0) {
      throw new TableOrderError(line.atRegisterQty >= line.qty ? "AT_REGISTER" : "NOT_POSITIVE_QTY");
    }
    const total = roundQuantity((asked.get(line.id) ?? 0) + pick.qty);
    if (total > line.qty) throw new TableOrderError("QTY_TOO_LARGE");
    if (total > roundQuantity(line.qty - line.atRegisterQty)) throw new TableOrderError("AT_REGISTER");
    asked.set(line.id, total);
  }
  return chosen.map((pick) => ({ lineId: pick.lineId, qty: roundQuantity(pick.qty) }));
}

function cartLine(line: OrderLine, qty: number, currency: Currency): CartLine {
  const text = modifierText(line.productName, line.modifiers);
  return {
    id: line.id,
    productUid: line.productUid,
    categoryUid: line.categoryUid,
    productName: line.productName,
    units: [],
    unitUid: line.unitUid,
    unitName: line.unitName,
    qty,
    unitPrice: money(line.unitPrice, currency),
    costPrice: money(line.unitCost, currency),
    lineDiscount: NO_DISCOUNT,
    productBaseCost: money(line.productBaseCost, currency),
    // The table's prices come from the product and its modifiers: marked as set, never as typed by hand.
    priceOverridden: true,
    priceTypedByHand: false,
    priceTypedByStaffUid: null,
    weighed: false,
    addedByScan: false,
    ...(text === "" ? {} : { modifiersText: text }),
  };
}

export interface SentToRegister {
  readonly heldId: string;
  readonly parts: LinePart[];
  readonly total: number;
}

export function sendToRegister(
  context: RestaurantContext,
  input: { orderUid: string; label: string; picks?: readonly LinePart[] },
): Promise<SentToRegister> {
  return inTransaction(context, async (work) => {
    const held = await orderOf(work, input.orderUid);
    if (held.value.lines.length === 0) throw new CheckoutError();
    const parts = checkedPicks(held.value.lines, input.picks);
    const adding = new Map<string, number>();
    for (const part of parts) adding.set(part.lineId, roundQuantity((adding.get(part.lineId) ?? 0) + part.qty));
    const lines = held.value.lines.map((line) =>
      adding.has(line.id) ? { ...line, atRegisterQty: roundQuantity(line.atRegisterQty + adding.get(line.id)!) } : line,
    );
    writeOrder(work, held, { lines, marks: held.value.marks });

    const byId = new Map(held.value.lines.map((line) => [line.id, line]));
    const table: TableLink = { orderUid: held.value.uid, tableUid: held.value.tableUid, label: input.label, parts };
    const cartLines = parts.map((p) => cartLine(byId.get(p.lineId)!, p.qty, context.currency));
    const cart: Cart = { ...emptyCart(context.currency, "retail"), lines: cartLines, table };
    const total = parts.reduce((sum, p) => sum + amountOf(byId.get(p.lineId)!.unitPrice, p.qty), 0);
    const heldId = work.newId();
    const entry = heldEntry(heldId, work.now, cart, money(total, context.currency));
    const entries = heldEntries(await readMeta(work.tx, HELD_ORDERS_KEY));
    work.writes.meta(HELD_ORDERS_KEY, heldEntriesText([...entries, entry]));
    return { heldId, parts, total };
  });
}

/** Settles what synced in, then, while the order is open, takes the parts back off the till. */
async function release(work: Work, orderUid: string, partsOf: (lines: readonly OrderLine[]) => readonly LinePart[]): Promise<void> {
  const answer = await settleSales(work.tx, { tenantId: work.tenantId, now: () => new Date(work.now), newId: work.newId }, orderUid);
  if (answer === "closed") return;
  const held = await orderOf(work, orderUid);
  const back = new Map<string, number>();
  for (const part of partsOf(held.value.lines)) if (part.qty > 0) back.set(part.lineId, (back.get(part.lineId) ?? 0) + part.qty);
  const lines = held.value.lines.map((line) =>
    back.has(line.id) ? { ...line, atRegisterQty: Math.max(0, roundQuantity(line.atRegisterQty - back.get(line.id)!)) } : line,
  );
  if (lines.some((line, i) => line !== held.value.lines[i])) writeOrder(work, held, { lines, marks: held.value.marks });
}

export function releaseFromRegister(context: RestaurantContext, input: { orderUid: string; parts: readonly LinePart[] }): Promise<void> {
  return inTransaction(context, (work) => release(work, input.orderUid, () => input.parts));
}

export function releaseAllFromRegister(context: RestaurantContext, orderUid: string): Promise<void> {
  return inTransaction(context, (work) =>
    release(work, orderUid, (lines) => lines.map((line) => ({ lineId: line.id, qty: line.atRegisterQty }))),
  );
}
