// What a table or an order is doing, as the floor and the orders list show it: one word and one tone each.
import type { Tone } from "@wendrilo/ui";
import type { FloorTable } from "../../restaurant/repository/tables";
import type { OrderStatus } from "../../restaurant/rows";

export type TableState = "free" | "occupied" | "open" | "waiting";

/** An order being eaten is open; one whose dishes are all served waits for its bill. */
export const orderState = (status: OrderStatus): TableState => (status === "served" ? "waiting" : "open");

/** The table's order decides; a table marked taken with no order read yet (another till's) stays taken. */
export const tableState = (table: FloorTable): TableState =>
  table.order ? orderState(table.order.status) : table.status === "occupied" ? "occupied" : "free";

export const STATE_TONE: Readonly<Record<TableState, Tone | undefined>> = {
  free: "success",
  occupied: undefined,
  open: "warning",
  waiting: "info",
};
