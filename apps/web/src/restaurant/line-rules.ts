// Pure rules over order lines: prices with modifiers, quantity changes, removing a modifier, the
// modifier text on the till's cart line, and cutting a line in two when part of it moves tables.
import { roundQuantity } from "../common/quantity";
import { TableOrderError } from "./errors";
import { amountOf, freeId, type LineModifier, type OrderLine } from "./order-lines";

/** A product's price with the deltas of its modifiers. */
export function priceWithModifiers(productPrice: number, modifiers: readonly LineModifier[]): number {
  if (!Number.isSafeInteger(productPrice)) throw new TableOrderError("NOT_INTEGER_PRICE");
  const price = modifiers.reduce((sum, modifier) => sum + modifier.priceDelta, productPrice);
  if (modifiers.some((m) => !Number.isSafeInteger(m.priceDelta)) || price < 0) throw new TableOrderError("NEGATIVE_MODIFIER");
  return price;
}

export function withQuantity(line: OrderLine, qty: number): OrderLine {
  if (!Number.isFinite(qty) || qty <= 0) throw new TableOrderError("NOT_POSITIVE_QTY");
  const rounded = roundQuantity(qty);
  if (rounded <= 0) throw new TableOrderError("NOT_POSITIVE_QTY");
  return { ...line, qty: rounded, amount: amountOf(line.unitPrice, rounded) };
}

export interface GroupRule {
  readonly uid: string;
  readonly minSelect: number;
}

/** The lines with one modifier taken off one line; the group's minimum must still be met. */
export function removeModifier(
  lines: readonly OrderLine[],
  lineId: string,
  modifierUid: string,
  groups: readonly GroupRule[],
): OrderLine[] {
  const line = lines.find((l) => l.id === lineId);
  if (!line) throw new TableOrderError("UNKNOWN_LINE");
  const modifier = line.modifiers.find((m) => m.uid === modifierUid);
  if (!modifier) throw new TableOrderError("UNKNOWN_MODIFIER");
  if (line.atRegisterQty > 0) throw new TableOrderError("AT_REGISTER");
  const rest = line.modifiers.filter((m) => m !== modifier);
  const group = groups.find((g) => g.uid === modifier.groupUid);
  if (group && rest.filter((m) => m.groupUid === group.uid).length < group.minSelect) throw new TableOrderError("MODIFIER_REQUIRED");
  const unitPrice = line.unitPrice - modifier.priceDelta;
  const changed = { ...line, modifiers: rest, unitPrice, amount: amountOf(unitPrice, line.qty) };
  return lines.map((l) => (l === line ? changed : l));
}

const ARABIC_LETTER = /[\u0600-\u06FF\u0750-\u077F\u08A0-\u08FF]/;

/** The modifiers' names for the till's cart line, in the language of the product's name. */
export function modifierText(productName: string, modifiers: readonly LineModifier[]): string {
  const arabic = ARABIC_LETTER.test(productName);
  return modifiers.map((m) => (arabic || m.nameEn.trim() === "" ? m.nameAr : m.nameEn)).join(" + ");
}

/** A whole amount shared by weights, each part rounded down and the rest handed out by the largest remainders. */
export function largestRemainder(total: number, weights: readonly number[]): number[] {
  const sum = weights.reduce((a, b) => a + b, 0);
  if (sum <= 0) return weights.map((_, i) => (i === 0 ? total : 0));
  const exact = weights.map((w) => (total * w) / sum);
  const parts = exact.map(Math.floor);
  let left = total - parts.reduce((a, b) => a + b, 0);
  const order = exact.map((x, i) => ({ i, rest: x - Math.floor(x) })).sort((a, b) => b.rest - a.rest || a.i - b.i);
  for (const { i } of order) {
    if (left <= 0) break;
    parts[i]! += 1;
    left -= 1;
  }
  return parts;
}

const MARKS = [
  ["kitchenSentAt", "kitchenSentQty"],
  ["kitchenReadyAt", "kitchenReadyQty"],
  ["kitchenServedAt", "kitchenServedQty"],
] as const;

/**
 * A line cut in two: the moved quantity under a new free id with its share of the amount, and the
 * kitchen and till marks divided so that the staying part keeps as much of each as its quantity allows.
 */
export function cutLine(line: OrderLine, movedQty: number, taken: Set<string>): { staying: OrderLine; moved: OrderLine } {
  const moved = roundQuantity(movedQty);
  const stays = roundQuantity(line.qty - moved);
  const [stayAmount, movedAmount] = largestRemainder(line.amount, [stays, moved]);
  let staying: OrderLine = { ...line, qty: stays, amount: stayAmount! };
  let part: OrderLine = { ...line, id: freeId(line.id, taken), qty: moved, amount: movedAmount!, settledBy: [...line.settledBy] };
  for (const [atKey, qtyKey] of MARKS) {
    const marked = line[qtyKey];
    if (line[atKey] === undefined || marked === undefined) continue;
    const kept = Math.min(marked, stays);
    staying = { ...staying, [qtyKey]: kept };
    const rest = roundQuantity(marked - kept);
    const { [atKey]: _at, [qtyKey]: _qty, ...bare } = part;
    part = rest > 0 ? { ...bare, [atKey]: line[atKey], [qtyKey]: rest } : (bare as OrderLine);
  }
  const atTill = Math.min(line.atRegisterQty, stays);
  return { staying: { ...staying, atRegisterQty: atTill }, moved: { ...part, atRegisterQty: roundQuantity(line.atRegisterQty - atTill) } };
}
