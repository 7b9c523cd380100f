// Tables and orders as read back from the shop database: synced rows are checked here, before any rule
// sees them; a value out of its range falls back to the column's default.
import type { Row } from "../local-db/statement-driver";
import { readOrderItems, type OrderItems } from "./order-lines";

export type TableShape = "square" | "circle" | "rectangle";
export type TableStatus = "available" | "occupied";
export type OrderStatus = "open" | "served" | "closed";

export interface RestaurantTable {
  readonly uid: string;
  readonly name: string;
  readonly capacity: number;
  readonly status: TableStatus;
  readonly floor: string;
  readonly posX: number;
  readonly posY: number;
  readonly shape: TableShape;
}

export interface TableOrder extends OrderItems {
  readonly uid: string;
  readonly tableUid: string;
  readonly status: OrderStatus;
  readonly total: number;
  readonly waiter: string | null;
  readonly notes: string | null;
  readonly openedAt: string;
  readonly closedAt: string | null;
}

const text = (value: unknown, fallback = ""): string => (typeof value === "string" ? value : fallback);
const optionalText = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);
const finite = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) ? value : 0);

export const MAIN_FLOOR = "main";
export const floorName = (floor: unknown): string => (typeof floor === "string" && floor.trim() !== "" ? floor.trim() : MAIN_FLOOR);

export function readTable(row: Row): RestaurantTable {
  const capacity = finite(row.capacity);
  return {
    uid: text(row.uid),
    name: text(row.name),
    capacity: capacity > 0 ? Math.round(capacity) : 4,
    status: row.status === "occupied" ? "occupied" : "available",
    floor: floorName(row.floor),
    posX: finite(row.pos_x),
    posY: finite(row.pos_y),
    shape: row.shape === "circle" || row.shape === "rectangle" ? row.shape : "square",
  };
}

export function readOrder(row: Row): TableOrder {
  const items = readOrderItems(row.items);
  return {
    uid: text(row.uid),
    tableUid: text(row.table_uid),
    status: row.status === "closed" ? "closed" : row.status === "served" ? "served" : "open",
    ...items,
    total: items.lines.reduce((sum, line) => sum + line.amount, 0),
    waiter: optionalText(row.waiter),
    notes: optionalText(row.notes),
    openedAt: text(row.created_at),
    closedAt: optionalText(row.closed_at),
  };
}
