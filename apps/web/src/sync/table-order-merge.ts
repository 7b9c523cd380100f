// Merging two copies of a restaurant table order that two tills edited at once:
// lines are joined by id instead of one copy overwriting the other, a removal on
// either side wins, and the kitchen's progress keeps the furthest state.
import { isPlainObject } from "./events";

type Entry = Record<string, unknown>;
type Line = Entry & { id: string; productName: string };
type RemovalMark = Entry & { id: string; removedAt: string };

const hasId = (entry: Entry): entry is Entry & { id: string } => typeof entry.id === "string" && entry.id !== "";
const isLine = (entry: Entry): entry is Line => hasId(entry) && typeof entry.productName === "string";
const isMark = (entry: Entry): entry is RemovalMark =>
  hasId(entry) && typeof entry.removedAt === "string" && !("productName" in entry);

/** The entries of an `items` value: a list, a list wrapped as {version, lines}, or its JSON text. */
function entries(items: unknown): Entry[] {
  let value = items;
  if (typeof value === "string") {
    if (value === "") return [];
    try {
      value = JSON.parse(value);
    } catch {
      return [];
    }
  }
  if (isPlainObject(value)) value = value.lines;
  return Array.isArray(value) ? value.filter(isPlainObject) : [];
}

interface Progress {
  at: string;
  qty: number;
}

const round3 = (n: number) => Math.round(n * 1000) / 1000;

function progress(line: Line, atKey: string, qtyKey: string): Progress | null {
  const at = line[atKey];
  if (typeof at !== "string" || at === "") return null;
  const given = line[qtyKey];
  const qty = typeof given === "number" ? given : typeof line.qty === "number" ? line.qty : 0;
  return { at, qty: Math.max(0, round3(Number.isFinite(qty) ? qty : 0)) };
}

type Pick = (a: Progress, b: Progress) => Progress;
// Sent and served: the larger quantity, then the earlier time.
const furthest: Pick = (a, b) => (a.qty !== b.qty ? (a.qty > b.qty ? a : b) : b.at < a.at ? b : a);
// Ready: the later time, then the smaller quantity.
const latest: Pick = (a, b) => (a.at !== b.at ? (a.at > b.at ? a : b) : b.qty < a.qty ? b : a);

const KITCHEN: readonly (readonly [atKey: string, qtyKey: string, pick: Pick])[] = [
  ["kitchenSentAt", "kitchenSentQty", furthest],
  ["kitchenServedAt", "kitchenServedQty", furthest],
  ["kitchenReadyAt", "kitchenReadyQty", latest],
];

function mergeLine(primary: Line, secondary: Line): Line {
  const merged: Line = { ...primary };
  for (const [atKey, qtyKey, pick] of KITCHEN) {
    const a = progress(primary, atKey, qtyKey);
    const b = progress(secondary, atKey, qtyKey);
    const chosen = a && b ? pick(a, b) : (a ?? b);
    delete merged[atKey];
    delete merged[qtyKey];
    if (chosen) Object.assign(merged, { [atKey]: chosen.at, [qtyKey]: chosen.qty });
  }
  return merged;
}

/** The merged entries of two copies' `items`; `primary` is the newer copy's. */
export function mergeTableOrderItems(primaryItems: unknown, secondaryItems: unknown): Entry[] {
  const primary = entries(primaryItems);
  const secondary = entries(secondaryItems);
  const marks = new Map<string, RemovalMark>();
  for (const mark of [...primary, ...secondary].filter(isMark)) {
    const known = marks.get(mark.id);
    if (!known || mark.removedAt < known.removedAt) marks.set(mark.id, mark);
  }
  const live = (list: Entry[]) => list.filter(isLine).filter((line) => !marks.has(line.id));
  const primaryLines = live(primary);
  const secondaryById = new Map(live(secondary).reverse().map((line) => [line.id, line]));
  const primaryIds = new Set(primaryLines.map((line) => line.id));
  return [
    ...primaryLines.map((line) => {
      const other = secondaryById.get(line.id);
      return other ? mergeLine(line, other) : line;
    }),
    ...live(secondary).filter((line) => !primaryIds.has(line.id)),
    ...[...marks.values()].sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0)),
  ];
}

/** The later of two `updated_at` texts; the incoming one on a tie or when the held one is not text. */
export function laterUpdatedAt(held: unknown, incoming: unknown): unknown {
  if (typeof held !== "string" || typeof incoming !== "string") return typeof held === "string" ? held : incoming;
  return incoming >= held ? incoming : held;
}

/**
 * The sum of the amounts of an `items` value's lines, in minor units: a line's
 * `amount`, or its unit price times its quantity when it carries none.
 */
export function tableOrderAmount(items: unknown): number {
  let sum = 0;
  for (const line of entries(items).filter(isLine)) {
    const { amount, unitPrice, qty } = line;
    if (typeof amount === "number" && Number.isSafeInteger(amount)) sum += amount;
    else if (typeof unitPrice === "number" && typeof qty === "number" && Number.isFinite(unitPrice * qty)) {
      sum += Math.sign(unitPrice * qty) * Math.round(Math.abs(unitPrice * qty));
    }
  }
  return sum;
}
