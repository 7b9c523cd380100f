// The restaurant screens' session outside React: the floor, the open orders with their lines, the order
// being worked on, and every write through the restaurant repository, one at a time, read afresh after.
import { logWarning } from "../common/log";
import { newUlid } from "../common/ulid";
import type { KitchenErrorCode, KitchenPrintOutcome } from "../receipts/kitchen-printing";
import { KitchenError } from "../receipts/kitchen-printing";
import type { Dish } from "./dish";
import { dishLine } from "./dish";
import { isRestaurantRefusal } from "./errors";
import { withQuantity } from "./line-rules";
import type { OrderLine } from "./order-lines";
import type { RestaurantRepository } from "./restaurant-repository";
import type { LinePart } from "./repository/register";
import type { FloorTable, ModifierGroup, TableInput } from "./repository/tables";
import type { TableOrder } from "./rows";
import { RightDenied, type DeniedMessage } from "../staff/guard";

export type RestaurantMessage =
  | { readonly kind: "refused"; readonly code: string }
  | { readonly kind: "failed" }
  | { readonly kind: "done"; readonly what: string }
  | { readonly kind: "kitchen"; readonly code: KitchenErrorCode; readonly stationName: string | null; readonly printedLines: number }
  | { readonly kind: "savedWithoutKitchen"; readonly code: KitchenErrorCode }
  | DeniedMessage;

export interface RestaurantState {
  readonly status: "loading" | "ready" | "failed";
  readonly tables: readonly FloorTable[];
  readonly floors: readonly string[];
  readonly orders: readonly TableOrder[];
  /** The order being worked on. */
  readonly selected: string | null;
  readonly busy: boolean;
  readonly message: RestaurantMessage | null;
}

/** The kitchen's printers as this screen reaches them. */
export interface KitchenPort {
  send(orderUid: string, mode: "send" | "reprint"): Promise<KitchenPrintOutcome>;
  /** Prints cancellation tickets for lines the kitchen has; answers why none printed when no printer exists. */
  cancel(order: TableOrder, lines: readonly OrderLine[]): Promise<{ readonly unavailable: KitchenErrorCode | null }>;
}

export interface RestaurantDeps {
  readonly repo: RestaurantRepository;
  readonly kitchen: KitchenPort | null;
  readonly findDishes: (text: string) => Promise<Dish[]>;
  readonly staffUid: string | null;
  readonly waiter: string | null;
  /** Tells sync that a change waits in the outbox. */
  readonly onLocalChange?: () => void;
  readonly newId?: () => string;
}

const INITIAL: RestaurantState = { status: "loading", tables: [], floors: [], orders: [], selected: null, busy: false, message: null };

export function createRestaurantController(deps: RestaurantDeps) {
  const { repo } = deps;
  const newId = deps.newId ?? (() => newUlid());
  let state = INITIAL;
  let disposed = false;
  const listeners = new Set<() => void>();
  const set = (next: Partial<RestaurantState>) => {
    if (disposed) return;
    state = { ...state, ...next };
    for (const listener of listeners) listener();
  };

  async function refresh(): Promise<void> {
    try {
      const [tables, orders] = await Promise.all([repo.listTables(), repo.listLiveOrders()]);
      const floors = [...new Set(tables.map((table) => table.floor))];
      const selected = orders.some((order) => order.uid === state.selected) ? state.selected : null;
      set({ status: "ready", tables, floors, orders, selected });
    } catch (error) {
      logWarning("the restaurant's tables and orders could not be read", error);
      set({ status: "failed" });
    }
  }

  /** One write at a time; a refusal or failure becomes the message, and everything is read again. */
  async function act(write: () => Promise<RestaurantMessage | null>): Promise<RestaurantMessage | null> {
    if (state.busy) return null;
    set({ busy: true, message: null });
    let message: RestaurantMessage | null;
    try {
      message = await write();
      deps.onLocalChange?.();
    } catch (error) {
      if (isRestaurantRefusal(error)) message = { kind: "refused", code: error.code };
      else if (error instanceof RightDenied) message = { kind: "denied", action: error.action };
      else if (error instanceof KitchenError) message = kitchenMessage(error);
      else {
        logWarning("a restaurant operation failed", error);
        message = { kind: "failed" };
      }
    }
    await refresh();
    set({ busy: false, message });
    return message;
  }

  const kitchenMessage = (error: KitchenError): RestaurantMessage => ({
    kind: "kitchen",
    code: error.code,
    stationName: error.details.stationName ?? null,
    printedLines: error.details.printedLines ?? 0,
  });

  const current = (): TableOrder | null => state.orders.find((order) => order.uid === state.selected) ?? null;

  /** Saves the selected order's lines as changed by fn. */
  const editLines = (fn: (lines: readonly OrderLine[]) => OrderLine[]) =>
    act(async () => {
      const order = current();
      if (!order) return null;
      await repo.saveOrderLines(order.uid, fn(order.lines));
      return null;
    });

  return {
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    getState: (): RestaurantState => state,
    refresh,
    select(orderUid: string | null): void {
      set({ selected: orderUid, message: null });
    },
    /** Opens the table's order, or an order on a free table. */
    openTable: (table: FloorTable) =>
      act(async () => {
        const uid = table.order?.uid ?? (await repo.openOrder({ tableUid: table.uid, ...(deps.waiter ? { waiter: deps.waiter } : {}) }));
        set({ selected: uid });
        return null;
      }),
    findDishes: (text: string) => deps.findDishes(text),
    modifierGroups: (productUid: string): Promise<ModifierGroup[]> => repo.listModifierGroups(productUid),
    addDish: (dish: Dish, groups: readonly ModifierGroup[], picked: ReadonlySet<string>, qty: number, notes: string) =>
      editLines((lines) => [...lines, dishLine(newId(), dish, groups, picked, qty, notes)]),
    setQuantity: (lineId: string, qty: number) => editLines((lines) => lines.map((l) => (l.id === lineId ? withQuantity(l, qty) : l))),
    setLineNote: (lineId: string, notes: string) =>
      editLines((lines) => lines.map((l) => (l.id === lineId ? { ...l, notes: notes.trim() === "" ? null : notes.trim() } : l))),
    /** Removes a line; one the kitchen has gets a cancellation ticket first, or the save says none printed. */
    removeLine: (lineId: string) =>
      act(async () => {
        const order = current();
        const line = order?.lines.find((l) => l.id === lineId);
        if (!order || !line) return null;
        let unavailable: KitchenErrorCode | null = null;
        if (line.kitchenSentAt !== undefined) {
          unavailable = deps.kitchen ? (await deps.kitchen.cancel(order, [line])).unavailable : "RAW_PRINTING_UNSUPPORTED";
        }
        await repo.saveOrderLines(order.uid, order.lines.filter((l) => l !== line));
        return unavailable === null ? null : { kind: "savedWithoutKitchen", code: unavailable };
      }),
    sendToKitchen: (mode: "send" | "reprint") =>
      act(async () => {
        const order = current();
        if (!order) return null;
        if (!deps.kitchen) throw new KitchenError("RAW_PRINTING_UNSUPPORTED", "this host cannot print raw kitchen tickets");
        await deps.kitchen.send(order.uid, mode);
        return { kind: "done", what: "kitchen" };
      }),
    sendToTill: (label: string, picks?: readonly LinePart[]) =>
      act(async () => {
        const order = current();
        if (!order) return null;
        await repo.sendToRegister({ orderUid: order.uid, label, ...(picks ? { picks } : {}) });
        return { kind: "done", what: "till" };
      }),
    releaseAll: () =>
      act(async () => {
        const order = current();
        if (order) await repo.releaseAllFromRegister(order.uid);
        return { kind: "done", what: "released" };
      }),
    cancel: (reason: string) =>
      act(async () => {
        const order = current();
        if (!order) return null;
        await repo.cancelOrder(order.uid, { reason, staffUid: deps.staffUid });
        set({ selected: null });
        return { kind: "done", what: "cancelled" };
      }),
    move: (orderUid: string, targetTableUid: string, label?: string) =>
      act(async () => {
        await repo.moveOrder({ orderUid, targetTableUid, ...(label ? { label } : {}) });
        return { kind: "done", what: "moved" };
      }),
    merge: (targetUid: string, sourceUids: readonly string[]) =>
      act(async () => {
        await repo.mergeOrders({ targetUid, sourceUids });
        return { kind: "done", what: "merged" };
      }),
    split: (orderUid: string, targetTableUid: string, lineIds: readonly string[], quantities?: Record<string, number>) =>
      act(async () => {
        await repo.splitOrder({ orderUid, targetTableUid, lineIds, ...(quantities ? { quantities } : {}) });
        return { kind: "done", what: "split" };
      }),
    saveTable: (input: TableInput) =>
      act(async () => {
        await repo.saveTable(input);
        return { kind: "done", what: "table" };
      }),
    archiveTable: (uid: string) =>
      act(async () => {
        await repo.archiveTable(uid);
        return { kind: "done", what: "archived" };
      }),
    setReady: (orderUid: string, lineIds: readonly string[], ready: boolean) =>
      act(async () => {
        await repo.setLinesReady(orderUid, lineIds, ready);
        return null;
      }),
    served: (orderUid: string) =>
      act(async () => {
        await repo.setKitchenStatus(orderUid, "served");
        return null;
      }),
    dispose(): void {
      disposed = true;
      listeners.clear();
    },
  };
}

export type RestaurantController = ReturnType<typeof createRestaurantController>;
