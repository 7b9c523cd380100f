// The lines of a table order as kept in its `items` text, read back defensively: the text is synced
// from other tills, so anything malformed is dropped rather than trusted.
import { roundQuantity } from "../common/quantity";
import { money, multiplyMoney } from "../common/money";

export interface LineModifier {
  readonly uid: string;
  readonly groupUid: string | null;
  readonly nameAr: string;
  readonly nameEn: string;
  /** Minor units, a whole number from 0. */
  readonly priceDelta: number;
}

export interface OrderLine {
  readonly id: string;
  readonly productUid: string | null;
  readonly categoryUid: string | null;
  readonly productName: string;
  readonly unitUid: string | null;
  readonly unitName: string | null;
  readonly conversionFactor: number;
  readonly qty: number;
  /** Minor units, modifiers included. */
  readonly unitPrice: number;
  readonly unitCost: number;
  readonly productBaseCost: number;
  readonly amount: number;
  readonly notes: string | null;
  readonly modifiers: readonly LineModifier[];
  readonly kitchenSentAt?: string;
  readonly kitchenSentQty?: number;
  readonly kitchenReadyAt?: string;
  readonly kitchenReadyQty?: number;
  readonly kitchenServedAt?: string;
  readonly kitchenServedQty?: number;
  /** Sent to the till and not settled yet. */
  readonly atRegisterQty: number;
  /** The invoices already settled off the order, the last few. */
  readonly settledBy: readonly string[];
}

/** Where a removed line was: kept so that another till's older copy cannot bring the line back. */
export interface RemovalMark {
  readonly id: string;
  readonly removedAt: string;
}

export interface OrderItems {
  readonly lines: OrderLine[];
  readonly marks: RemovalMark[];
}

type Entry = Record<string, unknown>;
const isEntry = (value: unknown): value is Entry => typeof value === "object" && value !== null && !Array.isArray(value);
const text = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);
const finite = (value: unknown, fallback = 0): number => (typeof value === "number" && Number.isFinite(value) ? value : fallback);
const wholeFromZero = (value: unknown): value is number => Number.isSafeInteger(value) && (value as number) >= 0;

/** A price times a quantity in minor units, with the till's money rounding. */
export const amountOf = (unitPrice: number, qty: number): number => multiplyMoney(money(unitPrice, "SAR"), qty).amount;

function readModifier(value: unknown): LineModifier | null {
  if (!isEntry(value)) return null;
  const uid = text(value.uid);
  const nameAr = text(value.nameAr);
  if (uid === null || nameAr === null || !wholeFromZero(value.priceDelta)) return null;
  return { uid, groupUid: text(value.groupUid), nameAr, nameEn: typeof value.nameEn === "string" ? value.nameEn : "", priceDelta: value.priceDelta };
}

function kitchenMark(entry: Entry, atKey: string, qtyKey: string): Entry {
  const at = text(entry[atKey]);
  if (at === null) return {};
  const qty = finite(entry[qtyKey], -1);
  return { [atKey]: at, [qtyKey]: qty >= 0 ? roundQuantity(qty) : finite(entry.qty) };
}

function readLine(entry: Entry): Omit<OrderLine, "id"> | null {
  const qty = finite(entry.qty);
  if (typeof entry.productName !== "string" || entry.productName === "" || qty <= 0 || !Number.isSafeInteger(entry.unitPrice)) return null;
  const unitPrice = entry.unitPrice as number;
  const factor = finite(entry.conversionFactor);
  const lineQty = roundQuantity(qty);
  return {
    productUid: text(entry.productUid),
    categoryUid: text(entry.categoryUid),
    productName: entry.productName,
    unitUid: text(entry.unitUid),
    unitName: text(entry.unitName),
    conversionFactor: factor > 0 ? factor : 1,
    qty: lineQty,
    unitPrice,
    unitCost: Number.isSafeInteger(entry.unitCost) ? (entry.unitCost as number) : 0,
    productBaseCost: Number.isSafeInteger(entry.productBaseCost) ? (entry.productBaseCost as number) : 0,
    amount: amountOf(unitPrice, lineQty),
    notes: text(entry.notes),
    modifiers: Array.isArray(entry.modifiers) ? entry.modifiers.flatMap((m) => readModifier(m) ?? []) : [],
    ...kitchenMark(entry, "kitchenSentAt", "kitchenSentQty"),
    ...kitchenMark(entry, "kitchenReadyAt", "kitchenReadyQty"),
    ...kitchenMark(entry, "kitchenServedAt", "kitchenServedQty"),
    atRegisterQty: Math.min(lineQty, Math.max(0, roundQuantity(finite(entry.atRegisterQty)))),
    settledBy: Array.isArray(entry.settledBy) ? entry.settledBy.filter((uid): uid is string => typeof uid === "string") : [],
  };
}

/** The entries of an `items` value: its JSON text, a list, or a list wrapped as {version, lines}. */
export function itemEntries(items: unknown): Entry[] {
  let value = items;
  if (typeof value === "string") {
    try {
      value = JSON.parse(value);
    } catch {
      return [];
    }
  }
  if (isEntry(value)) value = value.lines;
  return Array.isArray(value) ? value.filter(isEntry) : [];
}

/** The id + "~" + the first number from 2 that no id in `taken` has yet; it joins `taken`. */
export function freeId(id: string, taken: Set<string>): string {
  let n = 2;
  while (taken.has(`${id}~${n}`)) n += 1;
  const fresh = `${id}~${n}`;
  taken.add(fresh);
  return fresh;
}

/** Lines given unique ids: a later line with an id already used gets a free "~n" one. */
export function uniqueIds<T extends { id: string }>(lines: readonly T[], taken = new Set(lines.map((l) => l.id))): T[] {
  const seen = new Set<string>();
  return lines.map((line) => {
    const id = seen.has(line.id) ? freeId(line.id, taken) : line.id;
    seen.add(id);
    return id === line.id ? line : { ...line, id };
  });
}

/** The lines and removal marks of an order's `items`; malformed entries are dropped. */
export function readOrderItems(items: unknown): OrderItems {
  const lines: OrderLine[] = [];
  const marks: RemovalMark[] = [];
  for (const entry of itemEntries(items)) {
    const id = text(entry.id);
    if (id === null) continue;
    const removedAt = text(entry.removedAt);
    if (removedAt !== null && !("productName" in entry)) {
      marks.push({ id, removedAt });
      continue;
    }
    const line = readLine(entry);
    if (line !== null) lines.push({ id, ...line });
  }
  return { lines: uniqueIds(lines), marks };
}

export const readOrderLines = (items: unknown): OrderLine[] => readOrderItems(items).lines;

export const orderTotal = (lines: readonly OrderLine[]): number => lines.reduce((sum, line) => sum + line.amount, 0);

/** The `items` text of lines and marks. */
export const itemsText = ({ lines, marks }: OrderItems): string => JSON.stringify([...lines, ...marks]);
