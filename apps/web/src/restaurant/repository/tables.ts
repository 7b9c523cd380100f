// The floor: tables with their open order's summary, floors, table editing and the modifier groups of a product.
import { branchTest } from "../../local-db/repository/branch";
import type { Row } from "../../local-db/statement-driver";
import { RestaurantError } from "../errors";
import { floorName, readOrder, readTable, type RestaurantTable, type TableShape } from "../rows";
import { inTransaction, openOrderOn, tableOf, updateRow, type RestaurantContext } from "./context";
import { resolveDeviceBranch } from "../../local-db/repository/branch";

export interface OrderSummary {
  readonly uid: string;
  readonly tableUid: string;
  readonly status: "open" | "served" | "closed";
  readonly lineCount: number;
  readonly total: number;
  readonly openedAt: string;
  readonly waiter: string | null;
}

export interface FloorTable extends RestaurantTable {
  readonly order: OrderSummary | null;
}

export function summaryOf(row: Row): OrderSummary {
  const order = readOrder(row);
  return {
    uid: order.uid,
    tableUid: order.tableUid,
    status: order.status,
    lineCount: order.lines.length,
    total: order.total,
    openedAt: order.openedAt,
    waiter: order.waiter,
  };
}

export async function branchOf(context: RestaurantContext): Promise<string> {
  return resolveDeviceBranch(context.driver, context.tenantId, context.deviceId);
}

/** The open orders of the branch, raw, by opening time. */
export async function openOrderRows(context: RestaurantContext, branch: string): Promise<Row[]> {
  const scope = branchTest("o", branch);
  return context.driver.all(
    `SELECT o.* FROM "table_orders" AS o WHERE o."tenant_id" = ? AND o."deleted_at" IS NULL AND o."status" <> 'closed' ` +
      `AND ${scope.sql} ORDER BY o."created_at", o."uid"`,
    [context.tenantId, ...scope.params],
  );
}

export async function listTables(context: RestaurantContext, options: { floor?: string } = {}): Promise<FloorTable[]> {
  const branch = await branchOf(context);
  const scope = branchTest("t", branch);
  const [rows, orders] = await Promise.all([
    context.driver.all(
      `SELECT t.* FROM "restaurant_tables" AS t WHERE t."tenant_id" = ? AND t."deleted_at" IS NULL AND ${scope.sql}`,
      [context.tenantId, ...scope.params],
    ),
    openOrderRows(context, branch),
  ]);
  const byTable = new Map<string, OrderSummary>();
  for (const row of orders) {
    const summary = summaryOf(row);
    if (!byTable.has(summary.tableUid)) byTable.set(summary.tableUid, summary);
  }
  const collator = new Intl.Collator("ar", { numeric: true });
  return rows
    .map(readTable)
    .filter((table) => options.floor === undefined || table.floor === floorName(options.floor))
    .sort((a, b) => collator.compare(a.floor, b.floor) || collator.compare(a.name, b.name))
    .map((table) => ({ ...table, order: byTable.get(table.uid) ?? null }));
}

export async function listFloors(context: RestaurantContext): Promise<string[]> {
  return [...new Set((await listTables(context)).map((table) => table.floor))];
}

export interface TableInput {
  readonly uid?: string;
  readonly name: string;
  readonly capacity: number;
  readonly floor?: string;
  readonly posX?: number;
  readonly posY?: number;
  readonly shape?: TableShape;
  readonly status?: "available" | "occupied";
}

const place = (value: number | undefined): number | undefined => (value !== undefined && Number.isFinite(value) ? value : undefined);

/** Creates or updates a table; answers its uid. */
export function saveTable(context: RestaurantContext, input: TableInput): Promise<string> {
  const name = input.name.trim();
  if (name === "") return Promise.reject(new RestaurantError("NO_NAME"));
  if (!Number.isFinite(input.capacity) || input.capacity <= 0) return Promise.reject(new RestaurantError("NOT_POSITIVE_CAPACITY"));
  const capacity = Math.max(1, Math.round(input.capacity));
  const shape = input.shape ?? "square";
  return inTransaction(context, async (work) => {
    if (input.uid === undefined) {
      const uid = work.newId();
      work.writes.insert("restaurant_tables", {
        uid,
        tenant_id: work.tenantId,
        name,
        capacity,
        status: "available",
        floor: floorName(input.floor),
        pos_x: place(input.posX) ?? 0,
        pos_y: place(input.posY) ?? 0,
        shape,
        created_at: work.now,
        updated_at: work.now,
        deleted_at: null,
        branch_uid: work.branch,
      });
      return uid;
    }
    const held = await tableOf(work, input.uid);
    const busy = (await openOrderOn(work, input.uid)) !== null;
    const posX = place(input.posX);
    const posY = place(input.posY);
    updateRow(work, "restaurant_tables", held, {
      name,
      capacity,
      floor: floorName(input.floor ?? held.value.floor),
      shape: input.shape ?? held.value.shape,
      ...(posX !== undefined ? { pos_x: posX } : {}),
      ...(posY !== undefined ? { pos_y: posY } : {}),
      ...(input.status !== undefined && !busy ? { status: input.status } : {}),
      updated_at: work.now,
    });
    return input.uid;
  });
}

export function archiveTable(context: RestaurantContext, uid: string): Promise<void> {
  return inTransaction(context, async (work) => {
    const held = await tableOf(work, uid);
    const open = await openOrderOn(work, uid);
    if (open !== null) throw new RestaurantError("TABLE_BUSY", open);
    updateRow(work, "restaurant_tables", held, { deleted_at: work.now, updated_at: work.now });
  });
}

export interface ModifierChoice {
  readonly uid: string;
  readonly nameAr: string;
  readonly nameEn: string;
  readonly priceDelta: number;
}

export interface ModifierGroup {
  readonly uid: string;
  readonly nameAr: string;
  readonly nameEn: string;
  readonly minSelect: number;
  readonly maxSelect: number;
  readonly modifiers: readonly ModifierChoice[];
}

const whole = (value: unknown, fallback: number): number => (Number.isSafeInteger(value) && (value as number) >= 0 ? (value as number) : fallback);
const words = (value: unknown): string => (typeof value === "string" ? value : "");

/** The active modifier groups linked to a product, in their order, each with its active modifiers. */
export async function listModifierGroups(context: RestaurantContext, productUid: string): Promise<ModifierGroup[]> {
  const { driver, tenantId } = context;
  const groups = await driver.all(
    `SELECT g.* FROM "product_modifier_group_links" AS l JOIN "product_modifier_groups" AS g ` +
      `ON g."tenant_id" = l."tenant_id" AND g."uid" = l."group_uid" ` +
      `WHERE l."tenant_id" = ? AND l."product_uid" = ? AND l."deleted_at" IS NULL AND g."deleted_at" IS NULL AND g."is_active" = 1 ` +
      `ORDER BY l."sort_order", g."sort_order", g."uid"`,
    [tenantId, productUid],
  );
  if (groups.length === 0) return [];
  const modifiers = await driver.all(
    `SELECT * FROM "product_modifiers" WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "is_active" = 1 ` +
      `AND "group_uid" IN (${groups.map(() => "?").join(", ")}) ORDER BY "sort_order", "uid"`,
    [tenantId, ...groups.map((g) => String(g.uid))],
  );
  return groups.map((g) => {
    const minSelect = whole(g.min_select, 0);
    return {
      uid: String(g.uid),
      nameAr: words(g.name_ar),
      nameEn: words(g.name_en),
      minSelect,
      maxSelect: Math.max(minSelect, whole(g.max_select, 1)),
      modifiers: modifiers
        .filter((m) => m.group_uid === g.uid && Number.isSafeInteger(m.price_delta) && (m.price_delta as number) >= 0)
        .map((m) => ({ uid: String(m.uid), nameAr: words(m.name_ar), nameEn: words(m.name_en), priceDelta: m.price_delta as number })),
    };
  });
}
